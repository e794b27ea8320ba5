#pragma once

// Small application states for update tests: no Qt, no threads, no files.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "desktop/app/desktop_app.hpp"
#include "desktop/model/snapshot.hpp"

namespace test_support {

inline desktop::SessionRow session_row(std::string path, std::string title,
                                       std::optional<std::string> profile = std::nullopt) {
    desktop::SessionRow row;
    row.id = path + "-id";
    row.path = std::move(path);
    row.title = std::move(title);
    row.agent_profile_id = std::move(profile);
    return row;
}

inline desktop::AgentProfileSummary agent_profile(std::string id, std::string name) {
    desktop::AgentProfileSummary profile;
    profile.id = std::move(id);
    profile.display_name = std::move(name);
    profile.mode_id = "follow_main";
    return profile;
}

// The state of `snapshot` as DesktopApp::create builds it, without its start task.
inline desktop::DesktopApp app_of(desktop::DesktopSnapshot snapshot) {
    auto shared = std::make_shared<const desktop::DesktopSnapshot>(std::move(snapshot));
    return desktop::DesktopApp::create(shared, std::make_shared<const desktop::CredentialIndex>()).app;
}

inline desktop::SnapshotLoaded loaded(desktop::DesktopSnapshot snapshot, bool explicit_refresh = false) {
    return desktop::SnapshotLoaded{std::make_shared<const desktop::DesktopSnapshot>(std::move(snapshot)),
                                   std::make_shared<const desktop::CredentialIndex>(), explicit_refresh, {}, nullptr, {}};
}

// An app whose saved defaults route to openai / gpt-5 and whose credential index holds a
// usable stored key for each of `keyed`.
inline desktop::DesktopApp app_with_keys(desktop::DesktopSnapshot s, std::vector<std::string> keyed = {}) {
    s.context.defaults.default_provider = "openai";
    s.context.defaults.default_model = "gpt-5";
    desktop::DesktopApp app = app_of(std::move(s));
    std::vector<desktop::CredentialIndex::StoredCredential> stored;
    for (std::string& id : keyed) stored.push_back({std::move(id), true});
    app.credentials = std::make_shared<const desktop::CredentialIndex>(
        std::move(stored), std::vector<desktop::CredentialIndex::EnvCredential>{});
    return app;
}

}  // namespace test_support
