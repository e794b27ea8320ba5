#pragma once

#include "error/io_error.hpp"

namespace platform {

// The failure an OS error code stands for: an errno value on POSIX, a system error
// code (GetLastError) on Windows.
error::IoError io_error_from_code(int code);
// The calling thread's last OS error.
error::IoError last_io_error();

}  // namespace platform
