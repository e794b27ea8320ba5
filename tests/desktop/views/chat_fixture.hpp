#pragma once

// Small Chat states for view tests: two profiles, a few sessions, a route with or without a key.

#include <string>
#include <utility>
#include <vector>

#include "app_fixture.hpp"
#include "desktop/app/desktop_app.hpp"
#include "desktop/model/snapshot.hpp"
#include "ui/style/palette.hpp"

namespace test_support {

inline desktop::ConversationTurnPreview turn(std::string role, std::string text, bool visible = true) {
    desktop::ConversationTurnPreview t;
    t.role_label = std::move(role);
    t.body = text;
    t.blocks = {desktop::TurnParagraph{std::move(text)}};
    t.timestamp_label = "刚刚";
    t.chat_visible = visible;
    return t;
}

inline desktop::SessionConversationPreview preview(std::vector<desktop::ConversationTurnPreview> turns) {
    desktop::SessionConversationPreview p;
    p.provider = "openai";
    p.model = "gpt-5";
    p.turns = std::move(turns);
    return p;
}

// Makes `p` the snapshot's preview of the selected session (none: no preview). The snapshot is
// shared and never changed, so the app takes a changed copy.
inline void set_selected_preview(desktop::DesktopApp& app, std::optional<desktop::SessionConversationPreview> p) {
    auto s = std::make_shared<desktop::DesktopSnapshot>(*app.snapshot);
    if (p) {
        s->previews.insert_or_assign(*app.selected_session, std::move(*p));
    } else {
        s->previews.erase(*app.selected_session);
    }
    app.snapshot = std::move(s);
}

inline desktop::SessionRow chat_row(std::string path, std::string title, std::string cwd,
                                    std::optional<std::string> profile = std::nullopt) {
    desktop::SessionRow row = session_row(std::move(path), std::move(title), std::move(profile));
    row.cwd = std::move(cwd);
    row.last_active_label = "3 分钟前";
    return row;
}

// Profiles "main" (Main) and "ops" (Operator); defaults openai / gpt-5.
inline desktop::DesktopSnapshot chat_snapshot(std::vector<desktop::SessionRow> rows = {}) {
    desktop::DesktopSnapshot s;
    s.context.agent_profiles = {agent_profile("main", "Main"), agent_profile("ops", "Operator")};
    s.context.agent_choices = {{"main", "Main"}, {"ops", "Operator"}};
    s.context.defaults.default_provider = "openai";
    s.context.defaults.default_model = "gpt-5";
    s.context.defaults.starter_agent = "main";
    s.runtime.app_version = "0.9.1";
    s.sessions = std::move(rows);
    return s;
}

// The state of `snapshot`, with a usable key for openai when `keyed` is set.
inline desktop::DesktopApp chat_app(desktop::DesktopSnapshot snapshot, bool keyed = true) {
    desktop::DesktopApp app = app_of(std::move(snapshot));
    std::vector<desktop::CredentialIndex::StoredCredential> stored;
    if (keyed) stored.push_back({"openai", true});
    app.credentials = std::make_shared<const desktop::CredentialIndex>(std::move(stored),
                                                                       std::vector<desktop::CredentialIndex::EnvCredential>{});
    return app;
}

}  // namespace test_support
