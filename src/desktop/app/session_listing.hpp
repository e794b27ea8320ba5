#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/model/snapshot.hpp"

// What the session library, the Sessions page and its header list, derived from the state and
// kept until what it reads changes: the rows the library's filters keep and the profile groups.
// Each row's lower-cased texts are made once per snapshot, so a keystroke in the search box
// costs one pass of substring searches. Main thread only.

namespace desktop {

struct DesktopApp;

struct SessionLaneGroup {
    std::string id;  // "__all_agents__", a profile id or "__unassigned_agent__"
    std::string label;
    std::optional<std::string> latest_title;  // title of the group's first row in snapshot order
    std::size_t session_count = 0;
    bool operator==(const SessionLaneGroup&) const = default;
};

class SessionListing {
public:
    // The rows that pass the workspace focus, the profile lane and the search text, borrowed
    // from the snapshot, in snapshot order.
    const std::vector<const SessionRow*>& kept(const DesktopApp& app);
    // All sessions first, then one group per agent profile (empty ones included), then, only
    // when some row has no known profile, the legacy group. Counts ignore the filters.
    const std::vector<SessionLaneGroup>& groups(const DesktopApp& app);

private:
    // Per snapshot: each row's folded title, cwd, path and id, and the index of its profile.
    struct FoldedRow {
        std::string title;
        std::string cwd;
        std::string path;
        std::string id;
        std::int32_t profile = -1;  // into the snapshot's agent profiles; -1: none known
    };
    void index_snapshot(const DesktopApp& app);
    void index_language(const DesktopApp& app);

    std::shared_ptr<const DesktopSnapshot> snapshot_;  // held: its address is the key
    std::vector<FoldedRow> rows_;
    std::vector<std::string> folded_profile_names_;
    bool any_unknown_profile_ = false;

    std::optional<bool> chinese_;
    std::string folded_unassigned_;
    std::vector<SessionLaneGroup> groups_;

    bool kept_valid_ = false;
    std::string query_;      // trimmed, as typed
    std::string workspace_;  // trimmed
    std::string lane_;       // as stored
    std::vector<const SessionRow*> kept_;
};

// The state's listing, made on first use and shared by copies of the state.
SessionListing& session_listing(const DesktopApp& app);

}  // namespace desktop
