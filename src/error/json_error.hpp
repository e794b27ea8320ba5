#pragma once

#include <cstddef>
#include <string>
#include <utility>

namespace error {

// Where the reader stopped: 1-based line; the column counts the bytes read on that
// line, so it names the offending byte (0 only for an error at the very start of a line).
struct JsonPosition {
    std::size_t line = 0;
    std::size_t column = 0;
    bool operator==(const JsonPosition&) const = default;
};

// An error of the JSON reader or writer: a bare message and, when known, the position.
class JsonError {
public:
    JsonError() = default;
    explicit JsonError(std::string message) : message_(std::move(message)) {}
    JsonError(std::string message, JsonPosition position)
        : message_(std::move(message)), position_(position), has_position_(true) {}

    const std::string& message() const { return message_; }
    bool has_position() const { return has_position_; }
    JsonPosition position() const { return position_; }

    // The message followed by " at line L column C" when the position is known.
    std::string to_string() const;

    // The same error placed at another position (used when an enclosing record owns it).
    JsonError at(JsonPosition position) const { return JsonError(message_, position); }

    bool operator==(const JsonError&) const = default;

private:
    std::string message_;
    JsonPosition position_{};
    bool has_position_ = false;
};

}  // namespace error
