#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace error {

// An operating-system I/O failure: the OS error code, or a described failure of our
// own (code 0). Its message is what "IO error: {}" shows; the path it concerns, when
// known, is kept apart and never changes the message.
class IoError {
public:
    enum class Kind { Other, NotFound, InvalidData, UnexpectedEof };

    // A failure the OS reported: its code, whether it means "not found", and its text.
    // (platform::io_error_from_code builds these from an OS code.)
    static IoError system(int code, bool not_found, std::string text);
    // A std::error_code from the standard library (std::filesystem and friends).
    static IoError from_error_code(const std::error_code& ec);
    static IoError described(std::string text);
    static IoError not_found(std::string text);
    // Malformed bytes in a stream (bad UTF-8, an over-long line).
    static IoError invalid_data(std::string text);
    // The input ended before an exact-length read was filled.
    static IoError unexpected_eof(std::string text);

    // The same failure, naming the path it concerns.
    IoError at(std::filesystem::path path) &&;

    int code() const { return code_; }
    Kind kind() const { return kind_; }
    bool is_not_found() const;
    // The platform's message, e.g. "No such file or directory (os error 2)".
    const std::string& message() const { return message_; }
    // The path the failure concerns (empty when unknown).
    const std::filesystem::path& path() const { return path_; }

    bool operator==(const IoError&) const = default;

private:
    int code_ = 0;
    Kind kind_ = Kind::Other;
    std::string message_;
    std::filesystem::path path_;
};

}  // namespace error
