/*
 * Value messages for one text edit and two request-and-result pairs. An edit replaces the name
 * draft; a save or create request starts a task, and that task's finished message carries back
 * either a text to show or an error text. Each type has a static name and compares by value.
 */
#pragma once

// Messages: The session header: renaming and starting sessions.

#include <expected>
#include <string>
#include <string_view>

namespace desktop {

struct UpdateSessionName {
    static constexpr std::string_view name = "UpdateSessionName";
    std::string text;
    bool operator==(const UpdateSessionName&) const = default;
};

struct SaveSessionName {
    static constexpr std::string_view name = "SaveSessionName";
    bool operator==(const SaveSessionName&) const = default;
};

struct SessionNameFinished {
    static constexpr std::string_view name = "SessionNameFinished";
    // The value is shown to the user on success, the error on failure.
    std::expected<std::string, std::string> result;
    bool operator==(const SessionNameFinished&) const = default;
};

struct CreateFreshSession {
    static constexpr std::string_view name = "CreateFreshSession";
    bool operator==(const CreateFreshSession&) const = default;
};

struct FreshSessionFinished {
    static constexpr std::string_view name = "FreshSessionFinished";
    std::expected<std::string, std::string> result;
    bool operator==(const FreshSessionFinished&) const = default;
};

}  // namespace desktop
