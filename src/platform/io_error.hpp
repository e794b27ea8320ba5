#pragma once

#include <string>

namespace platform {

// An operating-system I/O failure: the OS error code, or a described failure of our
// own (code 0). Its message is what "IO error: {}" shows.
class IoError {
public:
    // `code` is an errno value on POSIX and a system error code (GetLastError) on Windows.
    static IoError from_code(int code);
    static IoError last();  // from the calling thread's last OS error
    static IoError described(std::string text);
    static IoError not_found(std::string text);
    // Malformed bytes in a stream (bad UTF-8, an over-long line).
    static IoError invalid_data(std::string text);
    // The input ended before an exact-length read was filled.
    static IoError unexpected_eof(std::string text);

    enum class Kind { Other, NotFound, InvalidData, UnexpectedEof };

    int code() const { return code_; }
    Kind kind() const { return kind_; }
    bool is_not_found() const;
    // The platform's message, e.g. "No such file or directory (os error 2)".
    const std::string& message() const { return message_; }

    bool operator==(const IoError&) const = default;

private:
    int code_ = 0;
    Kind kind_ = Kind::Other;
    std::string message_;
};

}  // namespace platform
