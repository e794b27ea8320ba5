#pragma once

// Texts whose form differs by system: OS error messages and paths as shown to users.

#include <filesystem>
#include <string>

#include "platform/environment.hpp"
#include "platform/io_error.hpp"

namespace test_support {

// The OS's message for a missing file: code 2 is ENOENT on POSIX and ERROR_FILE_NOT_FOUND
// on Windows, where the words come from the system (and its language).
inline std::string file_not_found_message() {
#ifdef _WIN32
    return platform::io_error_from_code(2).message();
#else
    return "No such file or directory (os error 2)";
#endif
}

// A path as the program shows it: UTF-8 with the system's separators.
inline std::string shown(const std::filesystem::path& path) { return platform::path_to_utf8(path); }

}  // namespace test_support
