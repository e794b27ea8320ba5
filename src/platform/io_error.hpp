#pragma once

#include <string>

namespace platform {

// An operating-system I/O failure: the OS error code, or a described failure of our
// own (code 0). Its message is what "IO error: {}" shows.
class IoError {
public:
    static IoError from_code(int code);
    static IoError last();  // from the calling thread's last OS error
    static IoError described(std::string text);
    static IoError not_found(std::string text);

    int code() const { return code_; }
    bool is_not_found() const;
    // The platform's message, e.g. "No such file or directory (os error 2)".
    const std::string& message() const { return message_; }

    bool operator==(const IoError&) const = default;

private:
    int code_ = 0;
    bool not_found_ = false;
    std::string message_;
};

}  // namespace platform
