#pragma once

// The result every settings editor returns: one status line, marked as a success or a
// failure.

#include <string>

namespace desktop::settings {

struct SaveOutcome {
    enum class Kind { Ok, Err };

    Kind kind = Kind::Ok;
    std::string text;

    static SaveOutcome ok(std::string text) { return {Kind::Ok, std::move(text)}; }
    static SaveOutcome err(std::string text) { return {Kind::Err, std::move(text)}; }

    bool is_ok() const { return kind == Kind::Ok; }
    bool is_err() const { return kind == Kind::Err; }

    bool operator==(const SaveOutcome&) const = default;
};

// A status line the update step shows for a confirmation that wrote nothing.
struct StatusNotice {
    std::string text;
    bool is_error = false;

    bool operator==(const StatusNotice&) const = default;
};

// `text` as a status notice that is not an error.
inline StatusNotice success_notice(std::string text) {
    return {std::move(text), false};
}

}  // namespace desktop::settings
