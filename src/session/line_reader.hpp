#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "platform/file.hpp"

namespace session {

// Reads a file line by line through a fixed buffer. A line is everything up to and
// including the next line feed, or the rest of the file.
class LineReader {
public:
    static constexpr std::size_t kBufferSize = 8192;

    explicit LineReader(platform::File& file) : file_(file) {}

    enum class Status { Line, End };
    // Reads the next line into `line` (replacing its content). A line that is not valid
    // UTF-8 is consumed and reported as an error; so is a failing read, and once the
    // same read has failed twice without consuming anything, the reader stops at End
    // with `stuck()` set.
    std::expected<Status, platform::IoError> next(std::string& line);

    bool stuck() const { return stuck_; }

private:
    platform::File& file_;
    char buffer_[kBufferSize];
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool eof_ = false;
    bool stuck_ = false;
    int failures_in_place_ = 0;
};

}  // namespace session
