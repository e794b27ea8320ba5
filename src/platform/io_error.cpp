/*
 * Builds errors from a caller's text instead of an OS code. The makers that set a kind start from
 * described, and is_not_found goes by that kind alone, so the wording of the text never matters to
 * it.
 */
#include "platform/io_error.hpp"

namespace platform {

// from_code and last live in io_error_<os>.cpp.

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
