// One empty session for each agent profile that owns none, so every lane has a thread.

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_set>

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include "text/utf8.hpp"
#include "desktop/app/snapshot_load.hpp"
#include "desktop/common/text.hpp"
#include "desktop/snapshot/parallel_for.hpp"
#include "session_access/preview.hpp"
#include "session_access/save.hpp"
#include "session/session.hpp"
#include "platform/environment.hpp"

namespace desktop {
namespace {

// The trimmed, non-blank profile ids of the context: the only ones a header can settle.
std::unordered_set<std::string> wanted_profiles(const DesktopContext& context) {
    std::unordered_set<std::string> wanted;
    for (const AgentProfileSummary& profile : context.agent_profiles) {
        std::string id(desktop::trim(profile.id));
        if (!id.empty()) wanted.insert(std::move(id));
    }
    return wanted;
}

// The ids of `wanted` that listed session headers name, trimmed. The headers are read newest
// first, a block at a time side by side, and the reading stops once every wanted id has been
// named: the profiles' own sessions are usually among the newest, so a load opens a few
// headers rather than all of them.
std::unordered_set<std::string> named_profiles(const std::vector<session_index::SessionIndexRow>& rows,
                                               const std::unordered_set<std::string>& wanted) {
    constexpr std::size_t kFirstBlock = 32;
    constexpr std::size_t kLaterBlock = 1024;
    std::unordered_set<std::string> named;
    std::vector<std::optional<std::string>> ids;
    for (std::size_t begin = 0; begin < rows.size() && named.size() < wanted.size();) {
        const std::size_t end = std::min(rows.size(), begin + (begin == 0 ? kFirstBlock : kLaterBlock));
        ids.assign(end - begin, std::nullopt);
        parallel_for(ids.size(), load_workers(), [&](std::size_t i) {
            auto route = session_access::read_session_header(platform::path_from_utf8(rows[begin + i].path));
            if (route && route->agent_profile) ids[i] = std::string(desktop::trim(*route->agent_profile));
        });
        for (auto& id : ids)
            if (id && wanted.contains(*id)) named.insert(std::move(*id));
        begin = end;
    }
    return named;
}

std::optional<std::string> trimmed_or_none(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    std::string_view trimmed = desktop::trim(*value);
    return trimmed.empty() ? std::nullopt : std::optional<std::string>(trimmed);
}

std::string current_dir_text() {
    std::error_code ec;
    auto cwd = std::filesystem::current_path(ec);
    return ec ? std::string() : text::lossy_utf8(platform::path_to_utf8(cwd));
}

session::Session bootstrap_session(const AgentProfileSummary& profile, const DesktopDefaultsState& defaults,
                          std::string profile_id, const session_index::SessionIndex& index) {
    const bool override_mode = profile.mode_id == "override";
    session::Session session;
    session.header.type = "session";
    session.header.version = 3;
    session.header.id = boost::uuids::to_string(boost::uuids::random_generator()());
    session.header.timestamp = session::rfc3339_millis(session::system_now_ms());
    session.header.cwd = current_dir_text();
    session.header.provider = trimmed_or_none(override_mode && profile.provider ? profile.provider
                                                                                : defaults.default_provider);
    session.header.model_id = trimmed_or_none(override_mode && profile.model ? profile.model : defaults.default_model);
    session.header.agent_profile = std::move(profile_id);
    session.sessions_dir = index.sessions_dir();
    session.append_session_info(profile.display_name);
    return session;
}

}  // namespace

bool bootstrap_agent_sessions(const std::vector<session_index::SessionIndexRow>& rows, const DesktopContext& context,
                              const session_index::SessionIndex& index) {
    std::unordered_set<std::string> named = named_profiles(rows, wanted_profiles(context));
    bool saved_any = false;
    for (const AgentProfileSummary& profile : context.agent_profiles) {
        // Compared trimmed, as the header stores it; a blank id would never match and would
        // get a new session on every load.
        std::string id(desktop::trim(profile.id));
        if (id.empty() || named.contains(id)) continue;
        session::Session session = bootstrap_session(profile, context.defaults, id, index);
        if (session_access::save_session(session)) {
            saved_any = true;
            named.insert(std::move(id));
        }
    }
    return saved_any;
}

}  // namespace desktop
