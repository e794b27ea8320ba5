/*
 * Takes lines and fixed-size blocks from an open file without trusting one read to deliver
 * everything asked for. A BufferedReader keeps its unread bytes between begin_ and end_;
 * read_line_limited copies from that range, moves begin_ forward and calls fill when it is empty,
 * so the next call starts right after the last byte taken. read_exact goes to the file directly
 * and does not see bytes a BufferedReader has already buffered.
 */
#include "session_store_v2/line_reader.hpp"
#include "text/utf8.hpp"

#include <cerrno>
#include <cstring>
#include <optional>

#include <fmt/format.h>

#include "platform/environment.hpp"

namespace session_store_v2 {

// Unread bytes are never overwritten: the file is touched only when begin_ has caught up with
// end_. Both are set to 0 before the read, so after a failure the buffer counts as empty and a
// later call reads again.
std::expected<bool, error::IoError> BufferedReader::fill() {
    if (begin_ < end_) return true;
    begin_ = end_ = 0;
    auto n = file_.read(buffer_, kBufferSize);
    if (!n) {
        if (n.error().code() == EPIPE) return false;
        return std::unexpected(n.error());
    }
    end_ = *n;
    return end_ > 0;
}

std::expected<bool, error::IoError> BufferedReader::has_bytes_left() { return fill(); }

std::expected<std::size_t, error::IoError> read_line_limited(BufferedReader& reader, std::string& text,
                                                               std::uint64_t limit) {
    // Text the caller already had ends here; only what follows is checked and, on bad UTF-8, cut
    // off.
    const std::size_t start = text.size();
    std::uint64_t taken = 0;
    bool ended_by_newline = false;
    std::optional<error::IoError> read_error;
    while (taken < limit && !ended_by_newline) {
        auto more = reader.fill();
        if (!more) {
            read_error = more.error();
            break;
        }
        if (!*more) break;
        const char* begin = reader.buffer_ + reader.begin_;
        std::size_t available = reader.end_ - reader.begin_;
        // The newline search must not look past the limit. With limit 5, "abcd\n" is taken whole,
        // while "abcde\n" gives 5 bytes and no newline.
        if (available > limit - taken) available = static_cast<std::size_t>(limit - taken);
        const void* newline = std::memchr(begin, '\n', available);
        const std::size_t used =
            newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - begin) + 1 : available;
        text.append(begin, used);
        reader.begin_ += used;
        taken += used;
        ended_by_newline = newline != nullptr;
    }
    // Checked once over the whole line, because a multi-byte character may be split between two
    // fills of the buffer.
    const bool utf8 = text::is_valid_utf8(std::string_view(text).substr(start));
    if (read_error) {
        if (!utf8) text.resize(start);
        return std::unexpected(*read_error);
    }
    if (!utf8) {
        text.resize(start);
        return std::unexpected(error::IoError::invalid_data("stream did not contain valid UTF-8"));
    }
    // A line that fills the limit without a newline is still good if the input ends there: with
    // limit 5, "abcde" at the end returns 5, but one more byte, even "\n", is an error.
    if (taken == limit && taken > 0 && !ended_by_newline) {
        auto left = reader.has_bytes_left();
        if (!left) return std::unexpected(left.error());
        if (*left)
            return std::unexpected(
                error::IoError::invalid_data(fmt::format("Line length exceeds limit of {} bytes", limit)));
    }
    return static_cast<std::size_t>(taken);
}

std::expected<void, error::IoError> read_exact(platform::File& file, char* buffer, std::size_t size) {
    // A read may give fewer bytes than asked, so the rest is requested until size reaches 0; a
    // size of 0 succeeds without reading.
    while (size > 0) {
        auto n = file.read(buffer, size);
        if (!n) return std::unexpected(n.error());
        if (*n == 0) return std::unexpected(error::IoError::unexpected_eof("failed to fill whole buffer"));
        buffer += *n;
        size -= *n;
    }
    return {};
}

}  // namespace session_store_v2
