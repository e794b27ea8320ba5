#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace json {

// Where the reader stopped: 1-based line; the column counts the bytes read on that
// line, so it names the offending byte (0 only for an error at the very start of a line).
struct Position {
    std::size_t line = 0;
    std::size_t column = 0;
    bool operator==(const Position&) const = default;
};

// An error of the JSON reader or writer: a bare message and, when known, the position.
class Error {
public:
    Error() = default;
    explicit Error(std::string message) : message_(std::move(message)) {}
    Error(std::string message, Position position)
        : message_(std::move(message)), position_(position), has_position_(true) {}

    const std::string& message() const { return message_; }
    bool has_position() const { return has_position_; }
    Position position() const { return position_; }

    // The message followed by " at line L column C" when the position is known.
    std::string to_string() const;

    // The same error placed at another position (used when an enclosing record owns it).
    Error at(Position position) const { return Error(message_, position); }

    bool operator==(const Error&) const = default;

private:
    std::string message_;
    Position position_{};
    bool has_position_ = false;
};

// The message vocabulary of the typed readers.
namespace msg {
std::string missing_field(std::string_view field);
std::string duplicate_field(std::string_view field);
std::string unknown_variant(std::string_view variant, std::string_view expected);
std::string invalid_type(std::string_view unexpected, std::string_view expected);
std::string invalid_value(std::string_view unexpected, std::string_view expected);
std::string invalid_length(std::size_t length, std::string_view expected);
std::string untagged_mismatch(std::string_view enum_name);
// "one of `a`, `b`" (or "no variants" for an empty list).
std::string one_of(const std::string_view* names, std::size_t count);
}  // namespace msg

}  // namespace json
