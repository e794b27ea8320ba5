#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "platform/file.hpp"

namespace session_store_v2 {

// The longest line, its "\n" included, that the store readers take: 100 MiB.
inline constexpr std::uint64_t kMaxLineBytes = 104'857'600;

// Reads an open file through a fixed 8 KiB buffer. Does not own the file.
class BufferedReader {
public:
    static constexpr std::size_t kBufferSize = 8192;

    explicit BufferedReader(platform::File& file) : file_(file) {}
    BufferedReader(const BufferedReader&) = delete;
    BufferedReader& operator=(const BufferedReader&) = delete;

    // Whether any byte remains: buffered, or delivered by one more read of the file.
    std::expected<bool, error::IoError> has_bytes_left();

private:
    friend std::expected<std::size_t, error::IoError> read_line_limited(BufferedReader&, std::string&,
                                                                          std::uint64_t);
    // Refills an empty buffer; false at end of input (a broken pipe counts as the end).
    std::expected<bool, error::IoError> fill();

    platform::File& file_;
    char buffer_[kBufferSize];
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

// Appends one line, its "\n" included, of at most `limit` bytes to `text` and gives
// the number of bytes taken (0 at end of input). Fails with an invalid-data error
// "stream did not contain valid UTF-8" (the text is then cut back to its old length)
// or "Line length exceeds limit of {limit} bytes" when the line is longer; a read
// failure is returned as it is, keeping the bytes already taken when they are UTF-8.
std::expected<std::size_t, error::IoError> read_line_limited(BufferedReader& reader, std::string& text,
                                                               std::uint64_t limit = kMaxLineBytes);

// Reads exactly `size` bytes into `buffer`; an early end of the file is an
// unexpected-end error "failed to fill whole buffer".
std::expected<void, error::IoError> read_exact(platform::File& file, char* buffer, std::size_t size);

}  // namespace session_store_v2
