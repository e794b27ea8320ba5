#pragma once

// Messages: Refresh requests and the snapshot a reload delivers.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/app/credential_index.hpp"
#include "desktop/app/session_file_facts.hpp"

namespace desktop {

struct DesktopSnapshot;
struct SessionRowFolds;

struct RequestRefresh {
    static constexpr std::string_view name = "RequestRefresh";
    bool operator==(const RequestRefresh&) const = default;
};

struct SnapshotLoaded {
    static constexpr std::string_view name = "SnapshotLoaded";
    std::shared_ptr<const DesktopSnapshot> snapshot;
    std::shared_ptr<const CredentialIndex> credentials;
    // Set for the user's Refresh, which re-derives every draft; an automatic reload keeps
    // what the user is typing.
    bool explicit_refresh = false;
    // The sessions of the agent runs still going when the load ended.
    std::vector<std::string> live_sessions;
    // The snapshot's rows folded for the session filter on the loading thread; none: folded
    // on first use.
    std::shared_ptr<const SessionRowFolds> session_folds;
    // The session files the handling may ask about, as the reload saw them (reload_file_facts);
    // update looks at no file itself.
    SessionFileFacts files;
    bool operator==(const SnapshotLoaded&) const = default;
};

}  // namespace desktop
