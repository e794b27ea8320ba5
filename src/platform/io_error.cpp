#include "platform/io_error.hpp"

#include <cerrno>
#include <cstring>
#include <fmt/format.h>

namespace platform {

IoError IoError::from_code(int code) {
    IoError e;
    e.code_ = code;
    e.kind_ = code == ENOENT ? Kind::NotFound : Kind::Other;
    e.message_ = fmt::format("{} (os error {})", std::strerror(code), code);
    return e;
}

IoError IoError::last() { return from_code(errno); }

IoError IoError::described(std::string text) {
    IoError e;
    e.message_ = std::move(text);
    return e;
}

IoError IoError::not_found(std::string text) {
    IoError e = described(std::move(text));
    e.kind_ = Kind::NotFound;
    return e;
}

IoError IoError::invalid_data(std::string text) {
    IoError e = described(std::move(text));
    e.kind_ = Kind::InvalidData;
    return e;
}

IoError IoError::unexpected_eof(std::string text) {
    IoError e = described(std::move(text));
    e.kind_ = Kind::UnexpectedEof;
    return e;
}

bool IoError::is_not_found() const { return kind_ == Kind::NotFound; }

}  // namespace platform
