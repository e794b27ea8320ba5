#pragma once

// Reads an agent's standard output one line at a time. A line ends at a line feed ("\r\n"
// too, since lines are trimmed) or at the end of the stream; lines are trimmed and blank
// ones skipped.

#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "platform/io_error.hpp"

namespace desktop::agent {

// Fills a buffer with the next bytes of a stream; 0 means the end of the stream.
using ByteSource = std::move_only_function<std::expected<std::size_t, error::IoError>(char*, std::size_t)>;

// "Failed to read RPC output: {}" with the error's description.
std::string read_output_error(const error::IoError& error);
// "Failed to parse RPC output: {}" with the JSON reader's description.
std::string parse_output_error(std::string_view description);

class OutputReader {
public:
    static constexpr std::size_t kBufferSize = 8192;

    explicit OutputReader(ByteSource source) : source_(std::move(source)) {}

    // The next non-blank line, trimmed; nullopt at the end of the stream. A failed read or
    // a line that is not valid UTF-8 gives the text of `read_output_error`.
    std::expected<std::optional<std::string>, std::string> next_line();

    // The next non-blank line parsed as one JSON value; a line that is not JSON gives the
    // text of `parse_output_error`, a read failure that of `read_output_error`.
    std::expected<std::optional<nlohmann::json>, std::string> next_value();

    struct Line {
        std::string text;                    // trimmed
        std::optional<nlohmann::json> value;  // absent when the line is not JSON
        std::string parse_error;              // the reader's description when it is not
    };
    // The next non-blank line with its parse result; nullopt at the end of the stream.
    std::expected<std::optional<Line>, std::string> next();

    // Reads and drops everything up to the end of the stream (or a failed read).
    void skip_to_end();

private:
    // The next raw line (without its line feed) into `line_`; false at the end.
    std::expected<bool, error::IoError> read_raw_line();

    ByteSource source_;
    std::array<char, kBufferSize> buffer_{};
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool at_end_ = false;
    std::string line_;
};

}  // namespace desktop::agent
