/*
 * Builds I/O errors in two families: those with an OS code, whose message gets that code appended,
 * and described ones, which keep code 0 and their text as given. The described variants differ
 * only in the kind set afterwards.
 */
#include "error/io_error.hpp"

#include <fmt/format.h>

namespace error {

IoError IoError::system(int code, bool not_found, std::string text) {
    IoError e;
    e.code_ = code;
    e.kind_ = not_found ? Kind::NotFound : Kind::Other;
    e.message_ = fmt::format("{} (os error {})", text, code);
    return e;
}

IoError IoError::from_error_code(const std::error_code& ec) {
    // Comparing with a std::errc condition lets the error's category map its own code to "no such
    // file".
    return system(ec.value(), ec == std::errc::no_such_file_or_directory, ec.message());
}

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

// Callable on rvalues only, since it moves the whole error out; a named error needs std::move
// first.
IoError IoError::at(std::filesystem::path path) && {
    path_ = std::move(path);
    return std::move(*this);
}

bool IoError::is_not_found() const { return kind_ == Kind::NotFound; }

}  // namespace error
