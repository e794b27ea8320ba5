#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/one_shot.hpp"
#include "error/error.hpp"
#include "session/session.hpp"

namespace session_access {

// Receives each warning line of a load (without its line feed).
using WarningSink = std::function<void(std::string_view)>;

// Writes warning lines to standard error.
void warn_to_stderr(std::string_view line);

// The extension of a path's final component: the text after its last ".", unless that
// "." starts the component. Exact bytes; nullopt when there is none.
std::optional<std::string> path_extension(const std::filesystem::path& path);

// Opens a stored session in whichever form it has: a SQLite session file (extension
// "sqlite"), a store v2 beside the JSONL file when the store is at least as new as the
// file, else the JSONL file (also when the store fails to open). The JSONL and store v2
// loaders run on threads of their own. What a load skipped is reported to `warn`.
// Blocking; never writes a session file (opening a store v2 never changes its
// segments either).
error::Result<session::Session> open_session_for_preview(const std::filesystem::path& path, const WarningSink& warn = warn_to_stderr);

// The same, run on a thread of its own; the result arrives on the receiver.
platform::OneShot<error::Result<session::Session>>::Receiver open_session_for_preview_async(std::filesystem::path path,
                                                                            WarningSink warn = warn_to_stderr);

// The provider, model and agent profile a session header records.
struct SessionRoute {
    std::optional<std::string> provider;
    std::optional<std::string> model_id;
    std::optional<std::string> agent_profile;
    bool operator==(const SessionRoute&) const = default;
};

// Reads the route from the first line of a JSONL session file; all absent for another
// extension or an empty file. Errors: "open session header: {}", "read session header:
// {}", "parse session header: {}".
std::expected<SessionRoute, std::string> read_session_header(const std::filesystem::path& path);

}  // namespace session_access
