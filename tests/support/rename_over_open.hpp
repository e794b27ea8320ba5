#pragma once

#include <gtest/gtest.h>

#include "platform/file.hpp"
#include "support/temp_dir.hpp"

namespace test_support {

// Whether this system renames a file over a name another handle holds open (POSIX does;
// Windows 10 and later with POSIX rename semantics do; Wine 8 refuses with "Access denied").
inline bool renames_over_open_files() {
    TempDir dir;
    write_file(dir / "held", "old");
    write_file(dir / "new", "new");
    auto held = platform::File::open(dir / "held", platform::OpenMode::ReadWrite);
    return held && platform::rename_replace(dir / "new", dir / "held").has_value();
}

}  // namespace test_support

// Skips a test that replaces a file it (or another writer) holds open where the system
// cannot; the code relies on POSIX rename semantics there.
#define KIVO_SKIP_UNLESS_RENAME_OVER_OPEN_FILES()                                                      \
    do {                                                                                              \
        if (!test_support::renames_over_open_files())                                                 \
            GTEST_SKIP() << "this system cannot rename over an open file (Wine without POSIX rename semantics)"; \
    } while (0)
