/*
 * Cuts a file into lines inside one growing buffer, and on top of that hands them out singly as
 * strings checked for UTF-8. next searches the bytes already held and reads more only when they
 * hold no line feed; release moves the unread rest to the front. The offsets keep the order line_
 * <= searched_ <= size_ <= capacity_.
 */
#include "session/line_reader.hpp"

#include <algorithm>
#include <cstring>

#include "text/utf8.hpp"

namespace session {

error::IoError invalid_utf8_error() { return error::IoError::described("stream did not contain valid UTF-8"); }

LineBuffer::LineBuffer(platform::File& file, std::size_t expected_bytes, std::size_t read_size)
    : file_(&file), read_size_(std::max<std::size_t>(read_size, 1)) {
    // Untouched pages of the buffer cost nothing, so rounding up is cheap.
    reserve(std::min(expected_bytes, kMaxInitialSize) + read_size_);
}

LineBuffer LineBuffer::at_offset(const platform::File& file, std::uint64_t offset) {
    LineBuffer in;
    in.shared_ = &file;
    in.offset_ = offset;
    in.reserve(kReadSize);
    return in;
}

std::expected<std::size_t, error::IoError> LineBuffer::fill(std::size_t size) {
    if (file_) return file_->read(data_.get() + size_, size);
    auto n = shared_->read_at(offset_, data_.get() + size_, size);
    if (n) offset_ += *n;
    return n;
}

std::expected<std::optional<LineBuffer::Span>, error::IoError> LineBuffer::next() {
    for (;;) {
        if (searched_ < size_) {
            const char* from = data_.get() + searched_;
            const auto* nl = static_cast<const char*>(std::memchr(from, '\n', size_ - searched_));
            if (nl) {
                const Span line{line_, static_cast<std::size_t>(nl - data_.get()) + 1};
                line_ = searched_ = line.end;
                consumed_ += line.end - line.begin;
                return line;
            }
            // Keeps a long line from being scanned from its start again after each read.
            searched_ = size_;
        }
        // All held bytes are searched by now, so the rest is one line without a line feed:
        // "ab\ncd" gives [0,3), then [3,5) with unterminated_ 2.
        if (eof_) {
            if (line_ == size_) return std::nullopt;
            const Span line{line_, size_};
            line_ = size_;
            consumed_ += line.end - line.begin;
            unterminated_ = line.end - line.begin;
            return line;
        }
        reserve(size_ + read_size_);
        auto n = fill(read_size_);
        if (!n) return std::unexpected(n.error());
        if (*n == 0) eof_ = true;
        size_ += *n;
    }
}

void LineBuffer::release() {
    if (line_ == 0) return;
    std::memmove(data_.get(), data_.get() + line_, size_ - line_);
    size_ -= line_;
    searched_ -= line_;
    line_ = 0;
}

// Spans are offsets and survive the move to a larger array; a view taken from text() earlier does
// not. With 32768 bytes full, a request for 40960 gives 65536.
void LineBuffer::reserve(std::size_t size) {
    if (size <= capacity_) return;
    const std::size_t capacity = std::max({size, capacity_ * 2, 4 * kReadSize});
    auto grown = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ > 0) std::memcpy(grown.get(), data_.get(), size_);
    data_ = std::move(grown);
    capacity_ = capacity;
}

std::expected<LineReader::Status, LineReader::Failure> LineReader::next(std::string& line) {
    line.clear();
    lines_.release();
    auto r = lines_.next();
    if (!r) return std::unexpected(Failure{r.error(), false});
    if (!*r) return Status::End;
    line.assign(lines_.text(**r));
    // The bad line stays in line and is already consumed, so the next call goes on after it.
    if (check_utf8_ && !text::is_valid_utf8(line)) return std::unexpected(Failure{invalid_utf8_error(), true});
    return Status::Line;
}

}  // namespace session
