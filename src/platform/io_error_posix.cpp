#include <cerrno>
#include <cstring>

#include "platform/io_error.hpp"

namespace platform {

error::IoError io_error_from_code(int code) { return error::IoError::system(code, code == ENOENT, std::strerror(code)); }

error::IoError last_io_error() { return io_error_from_code(errno); }

}  // namespace platform
