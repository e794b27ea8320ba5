/*
 * Cuts a byte stream into lines through one fixed buffer and refines them in layers: raw line,
 * then trimmed and checked text, then parsed JSON. The layers share the buffer position and the
 * end flag, so calls to the different read methods can be mixed and each continues where the last
 * one stopped. Once the source has reported its end, it is not called again.
 */
#include "desktop/agent/output_reader.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "desktop/common/text.hpp"
#include "json/tree.hpp"
#include "text/utf8.hpp"
#include "session/line_reader.hpp"

namespace desktop::agent {

std::string read_output_error(const error::IoError& error) {
    return fmt::format("Failed to read RPC output: {}", error.message());
}

std::string parse_output_error(std::string_view description) {
    return fmt::format("Failed to parse RPC output: {}", description);
}

// `line_` grows across refills, so a line may be longer than the buffer: one of 10000 bytes takes
// 8192 from a full first read and the other 1808 from later ones. A failed read leaves `at_end_`
// unset, so a later call asks the source again, but the partial line is lost to the clear at the
// top.
std::expected<bool, error::IoError> OutputReader::read_raw_line() {
    line_.clear();
    while (true) {
        if (begin_ < end_) {
            const char* first = buffer_.data() + begin_;
            const char* last = buffer_.data() + end_;
            const char* feed = std::find(first, last, '\n');
            line_.append(first, feed);
            if (feed != last) {
                // Steps past the line feed and leaves the rest for the next call: with "a\nb\n" at
                // offset 0 the feed is at 1, so the next line starts at 2.
                begin_ = static_cast<std::size_t>(feed - buffer_.data()) + 1;
                return true;
            }
            begin_ = end_ = 0;
        }
        // A last line without a line feed still counts. The next call clears `line_` and then
        // returns false here.
        if (at_end_) return !line_.empty();
        auto got = source_(buffer_.data(), buffer_.size());
        if (!got) return std::unexpected(std::move(got.error()));
        if (*got == 0) {
            at_end_ = true;
            return !line_.empty();
        }
        begin_ = 0;
        end_ = *got;
    }
}

void OutputReader::skip_to_end() {
    begin_ = end_ = 0;
    while (!at_end_) {
        auto got = source_(buffer_.data(), buffer_.size());
        // A failed read is treated as the end, which also stops the loop; later reads then report
        // the end of the stream and not the error.
        if (!got || *got == 0) at_end_ = true;
    }
}

std::expected<std::optional<std::string>, std::string> OutputReader::next_line() {
    while (true) {
        auto more = read_raw_line();
        if (!more) return std::unexpected(read_output_error(more.error()));
        if (!*more) return std::nullopt;
        // The check covers the whole line and not each read, because a multi-byte character may be
        // split between two fills of the buffer.
        if (!text::is_valid_utf8(line_)) return std::unexpected(read_output_error(session::invalid_utf8_error()));
        const std::string_view trimmed = desktop::trim(line_);
        if (!trimmed.empty()) return std::string(trimmed);
    }
}

// A line that is not JSON is no error at this level: its text and the parser's description are
// handed on, so a caller can skip it. `next_value` turns the same case into a failure.
std::expected<std::optional<OutputReader::Line>, std::string> OutputReader::next() {
    auto line = next_line();
    if (!line) return std::unexpected(std::move(line.error()));
    if (!*line) return std::nullopt;
    Line out{std::move(**line), std::nullopt, {}};
    auto value = json::parse_tree(out.text);
    if (value)
        out.value = std::move(*value);
    else
        out.parse_error = value.error().to_string();
    return out;
}

std::expected<std::optional<nlohmann::json>, std::string> OutputReader::next_value() {
    auto line = next();
    if (!line) return std::unexpected(std::move(line.error()));
    if (!*line) return std::nullopt;
    if (!(*line)->value) return std::unexpected(parse_output_error((*line)->parse_error));
    return std::move((*line)->value);
}

}  // namespace desktop::agent
