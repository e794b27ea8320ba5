#pragma once

// Shared pieces of the posture, triage and runtime panel tests: a snapshot whose saved
// security settings are narrow, and lookups of chips and buttons in a view tree.

#include <optional>
#include <string>
#include <string_view>

#include "app_fixture.hpp"
#include "desktop/app/desktop_app.hpp"
#include "support/kivo_tree.hpp"
#include "ui/testing.hpp"

namespace health_fixture {

using M = desktop::DesktopMessage;
using El = ui::Element<M>;

// Narrow settings: safe profile, workspace sandbox, gateway off, guard on, no grants.
inline desktop::DesktopSnapshot safe_snapshot() {
    desktop::DesktopSnapshot s;
    desktop::SecurityState& security = s.context.security;
    security.profile = "safe";
    security.sandbox_mode = "workspace_write";
    security.conflict_guard = true;
    security.scoped_directories = {"/work"};
    security.auth_provider_count = 1;
    security.gateway.trusted_proxies = {"127.0.0.1"};
    security.gateway.auth_mode = "token";
    security.gateway.auth_token = "tok-0123456789abcdef";
    security.permissions_path = "/agent/permissions.json";
    security.auth_path = "/agent/auth.json";
    return s;
}

inline desktop::DesktopApp chinese(desktop::DesktopApp app) {
    app.drafts.language_draft = "zh";
    return app;
}

// The container directly around the text `content`, or null.
inline const ui::Container<M>* box_of(const El& root, std::string_view content) {
    for (const auto* box : ui::testing::all_of<ui::Container<M>>(root)) {
        const auto* text = box->content->get_if<ui::Text>();
        if (text != nullptr && text->props.content == content) return box;
    }
    return nullptr;
}

// The tone of the badge showing `content`: 1 green, 2 amber; nullopt when it is no tone badge.
inline std::optional<std::uint8_t> badge_tone(const El& root, std::string_view content) {
    const auto* box = box_of(root, content);
    if (box == nullptr) return std::nullopt;
    if (!box->props.style) return std::nullopt;
    const auto* tone = std::get_if<ui::ToneBadgeStyle>(&*box->props.style);
    if (tone == nullptr) return std::nullopt;
    return tone->tone;
}

inline std::size_t count_text(const El& root, std::string_view content) {
    std::size_t n = 0;
    for (const std::string& t : ui::testing::texts(root)) n += t == content ? 1 : 0;
    return n;
}

}  // namespace health_fixture
