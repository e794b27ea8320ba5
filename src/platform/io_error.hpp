#pragma once

#include <system_error>

#include "error/io_error.hpp"

namespace platform {

// The failure an OS error code stands for: an errno value on POSIX, a system error
// code (GetLastError) on Windows.
error::IoError io_error_from_code(int code);
// The failure a std::error_code stands for, read by its category: a system-category value
// as io_error_from_code reads it, a generic-category value (an errno value, which
// std::filesystem reports even on Windows with MinGW) by the C library's text.
error::IoError io_error_from_error_code(const std::error_code& ec);
// The calling thread's last OS error.
error::IoError last_io_error();

}  // namespace platform
