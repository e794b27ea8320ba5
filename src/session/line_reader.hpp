#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file.hpp"

namespace session {

// The error of a line that is not valid UTF-8.
error::IoError invalid_utf8_error();

// Reads a file a piece at a time (8 KiB unless told otherwise) straight into one
// buffer and cuts it into lines there, without copying them. A line is everything up
// to and including the next line feed, or the rest of the file. Lines stay in the
// buffer until `release`, so a caller can hold many of them at once; the buffer grows
// to fit them and keeps its size.
class LineBuffer {
public:
    static constexpr std::size_t kReadSize = 8192;

    // The buffer starts large enough for `expected_bytes` (the file's size, say), up to
    // kMaxInitialSize, so a large batch fills it without growing it again and again.
    // Each read asks for `read_size` bytes: a reader of a whole large file takes larger
    // reads, a reader of a first line small ones.
    explicit LineBuffer(platform::File& file, std::size_t expected_bytes = 0, std::size_t read_size = kReadSize);

    // Reads from `offset` on with positional reads, leaving the file's position alone:
    // several buffers may read one file at once, each on its own thread.
    static LineBuffer at_offset(const platform::File& file, std::uint64_t offset);

    static constexpr std::size_t kMaxInitialSize = std::size_t{64} << 20;

    // Where a line lies in the buffer: [begin, end).
    struct Span {
        std::size_t begin = 0;
        std::size_t end = 0;
    };
    // The next line, or nothing at the end of the file. A failed read consumes nothing.
    std::expected<std::optional<Span>, error::IoError> next();
    // The text of a line handed out since the last `release`.
    std::string_view text(Span s) const { return {data_.get() + s.begin, s.end - s.begin}; }
    // Drops every line handed out so far; their spans and texts become invalid.
    void release();
    // Bytes of the lines handed out since the last release.
    std::size_t handed_out() const { return line_; }
    // Bytes of every line handed out so far, and the length of the last one when it
    // ended without a line feed (0 otherwise).
    std::uint64_t consumed() const { return consumed_; }
    std::size_t unterminated_tail() const { return unterminated_; }

private:
    LineBuffer() = default;
    void reserve(std::size_t size);
    std::expected<std::size_t, error::IoError> fill(std::size_t size);

    platform::File* file_ = nullptr;              // sequential reads
    const platform::File* shared_ = nullptr;      // positional reads, from offset_ on
    std::uint64_t offset_ = 0;
    std::size_t read_size_ = kReadSize;
    std::unique_ptr<char[]> data_;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;      // bytes read into the buffer
    std::size_t line_ = 0;      // where the next line starts
    std::size_t searched_ = 0;  // [line_, searched_) holds no line feed
    bool eof_ = false;
    std::uint64_t consumed_ = 0;
    std::size_t unterminated_ = 0;
};

// One line at a time, as its own string.
class LineReader {
public:
    static constexpr std::size_t kBufferSize = LineBuffer::kReadSize;

    // With `check_utf8` off, lines are handed over unchecked (the caller checks them).
    explicit LineReader(platform::File& file, bool check_utf8 = true) : lines_(file), check_utf8_(check_utf8) {}

    enum class Status { Line, End };
    struct Failure {
        error::IoError error;
        // True when the failing line was consumed (it was not valid UTF-8) and reading
        // can go on; false when the read itself failed and consumed nothing.
        bool consumed;
    };
    // Reads the next line into `line` (replacing its content; empty after a failed read).
    std::expected<Status, Failure> next(std::string& line);

private:
    LineBuffer lines_;
    bool check_utf8_ = true;
};

}  // namespace session
