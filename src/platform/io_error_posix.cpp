#include <cerrno>
#include <cstring>
#include <fmt/format.h>

#include "platform/io_error.hpp"

namespace platform {

IoError IoError::from_code(int code) {
    IoError e;
    e.code_ = code;
    e.kind_ = code == ENOENT ? Kind::NotFound : Kind::Other;
    e.message_ = fmt::format("{} (os error {})", std::strerror(code), code);
    return e;
}

IoError IoError::last() { return from_code(errno); }

}  // namespace platform
