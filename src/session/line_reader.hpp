#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "platform/file.hpp"

namespace session {

// The error of a line that is not valid UTF-8.
platform::IoError invalid_utf8_error();

// Reads a file line by line through a fixed buffer. A line is everything up to and
// including the next line feed, or the rest of the file.
class LineReader {
public:
    static constexpr std::size_t kBufferSize = 8192;

    // With `check_utf8` off, lines are handed over unchecked (the caller checks them).
    explicit LineReader(platform::File& file, bool check_utf8 = true) : file_(file), check_utf8_(check_utf8) {}

    enum class Status { Line, End };
    struct Failure {
        platform::IoError error;
        // True when the failing line was consumed (it was not valid UTF-8) and reading
        // can go on; false when the read itself failed and consumed nothing.
        bool consumed;
    };
    // Reads the next line into `line` (replacing its content).
    std::expected<Status, Failure> next(std::string& line);

private:
    platform::File& file_;
    char buffer_[kBufferSize];
    std::string pending_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool eof_ = false;
    bool check_utf8_ = true;
};

}  // namespace session
