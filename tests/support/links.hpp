#pragma once

#include <gtest/gtest.h>

#include "platform/file_status.hpp"

// Makes `link` a symbolic link to `target`, or skips the test where the system refuses
// (Windows grants links to administrators and in developer mode only).
#define KIVO_LINK_OR_SKIP(target, link)                                                               \
    do {                                                                                              \
        if (auto kivo_made_ = platform::create_symbolic_link((target), (link)); !kivo_made_)          \
            GTEST_SKIP() << "symbolic links cannot be made here: " << kivo_made_.error().message();   \
    } while (0)
