/*
 * Supplies a snapshot with working defaults and turns it into app state on demand. Tests build
 * bindings and lanes with the two helper functions, assign them to the snapshot and then call
 * app(), which adds a credential index made from `keys`. Changes to either member must come before
 * that call to have an effect on the app it returns.
 */
#pragma once

// Small Channels states for view tests: agent profiles, channel bindings and a credential
// index, built without Qt or files.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app_fixture.hpp"
#include "desktop/app/desktop_app.hpp"
#include "desktop/model/snapshot.hpp"
#include "desktop/views/view_context.hpp"
#include "support/kivo_tree.hpp"
#include "ui/testing.hpp"

namespace test_support {

// The visible texts derive from the id, so id "a" gives "Name of a", "Note of a" and "Support of
// a", and a test can tell which binding a text came from. Setup fields and config keep their
// defaults.
inline desktop::ChannelBindingSummary channel_binding(std::string id, std::string platform, std::string status,
                                                      std::string profile, bool enabled = true) {
    desktop::ChannelBindingSummary b;
    b.id = id;
    b.name = "Name of " + id;
    b.platform = std::move(platform);
    b.status = std::move(status);
    b.agent_profile = std::move(profile);
    b.enabled = enabled;
    b.note = "Note of " + id;
    b.runtime_support = "Support of " + id;
    return b;
}

// An absent provider or model differs from a blank one: leaving the argument out gives nullopt,
// while tests pass "" or " " for a value that is present but unusable.
inline desktop::AgentProfileSummary routed_profile(std::string id, std::string name, std::string mode,
                                                   std::optional<std::string> provider = std::nullopt,
                                                   std::optional<std::string> model = std::nullopt) {
    desktop::AgentProfileSummary p = agent_profile(std::move(id), std::move(name));
    p.mode_id = std::move(mode);
    p.provider = std::move(provider);
    p.model = std::move(model);
    return p;
}

// A scratch working directory and agent folders; the saved defaults route to openai / gpt-5,
// and only openai has a usable credential.
class ChannelsFixture : public KivoTree {
protected:
    desktop::DesktopSnapshot snapshot;
    // Each entry is a provider and whether its key is usable.
    std::vector<desktop::CredentialIndex::StoredCredential> keys{{"openai", true}};

    ChannelsFixture() {
        snapshot.context.defaults.default_provider = "openai";
        snapshot.context.defaults.default_model = "gpt-5";
        snapshot.context.project_settings_path = "/work/project/.kivo/settings.json";
        snapshot.context.global_settings_path = "/home/me/.kivo/settings.json";
    }

    desktop::DesktopApp app() const {
        desktop::DesktopApp a = app_of(snapshot);
        // The environment list is passed in empty, so keys set on the machine running the tests do
        // not enter the index.
        a.credentials = std::make_shared<const desktop::CredentialIndex>(keys, std::vector<desktop::CredentialIndex::EnvCredential>{});
        return a;
    }
};

}  // namespace test_support
