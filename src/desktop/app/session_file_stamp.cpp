/*
 * Collects the size and modification time of the session files a reload may need to know about.
 * Followed paths, the first rows and the first row of each lane all go through one helper into the
 * same map, so a path reached several ways is read once.
 */
#include "desktop/app/session_file_stamp.hpp"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "desktop/app/app_state.hpp"
#include "desktop/app/delivery_reading.hpp"
#include "desktop/model/snapshot.hpp"
#include "platform/environment.hpp"
#include "platform/file_status.hpp"

namespace desktop {

std::optional<SessionFileStamp> session_file_stamp(const std::string& path) {
    const auto status = platform::file_status(platform::path_from_utf8(path));
    if (!status) return std::nullopt;
    return SessionFileStamp{status->size, static_cast<std::int64_t>(status->modified.time_since_epoch().count())};
}

SessionFileFacts reload_file_facts(const DesktopSnapshot& fresh, const std::vector<std::string>& followed) {
    SessionFileFacts facts;
    auto look_at = [&](const std::string& path) {
        // A path already listed keeps its first entry, even when that entry is none.
        if (!path.empty() && !facts.stamps.contains(path)) facts.stamps.emplace(path, session_file_stamp(path));
    };
    for (const std::string& path : followed) look_at(path);
    const auto& rows = fresh.sessions;
    for (std::size_t i = 0; i < std::min(rows.size(), kAwaitedSearchRows); ++i) look_at(rows[i].path);
    // The first row of each lane: every profile id a row names, and the rows of no listed profile.
    const auto& profiles = fresh.context.agent_profiles;
    std::unordered_set<std::string_view> lanes_seen;
    bool unassigned_seen = false;
    for (const SessionRow& row : rows) {
        if (row.agent_profile_id && lanes_seen.insert(*row.agent_profile_id).second) look_at(row.path);
        // Not an else branch: one row can be the first of its own id and also the first unassigned
        // one.
        if (!unassigned_seen && agent_lane_matches(profiles, row, UNASSIGNED_AGENT_LANE)) {
            unassigned_seen = true;
            look_at(row.path);
        }
    }
    return facts;
}

}  // namespace desktop
