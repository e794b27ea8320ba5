#pragma once

// Small builders for control-plane inputs.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "desktop/control_plane/environment.hpp"
#include "desktop/model/snapshot.hpp"

namespace cp_test {

inline constexpr std::int64_t kNow = 1'714'655'109'042;  // 2024-05-02T13:05:09.042Z
inline constexpr std::int64_t kMinute = 60'000;
inline constexpr std::int64_t kHour = 60 * kMinute;
inline constexpr std::int64_t kDay = 24 * kHour;

// A fixed clock and the providers that have a usable key.
inline desktop::control_plane::BuildEnvironment fixed_env(std::set<std::string> keyed = {"openai"},
                                                          std::int64_t now = kNow) {
    return {[now] { return now; },
            [keyed = std::move(keyed)](std::string_view p) { return keyed.contains(std::string(p)); },
            {}};
}

inline desktop::ConversationTurnPreview turn(std::string role, std::string body, std::string at = "10:00") {
    desktop::ConversationTurnPreview t;
    t.role_label = std::move(role);
    t.body = std::move(body);
    t.timestamp_label = std::move(at);
    return t;
}

// A preview with the given turns, counted by their role labels.
inline desktop::SessionConversationPreview preview(std::vector<desktop::ConversationTurnPreview> turns) {
    desktop::SessionConversationPreview p;
    for (const auto& t : turns) {
        if (t.role_label == "You") ++p.user_turns;
        else if (t.role_label == "Assistant") ++p.assistant_turns;
        else if (t.role_label.starts_with("Tool")) ++p.tool_turns;
    }
    p.turns = std::move(turns);
    return p;
}

inline desktop::SessionRow row(std::string id, std::int64_t last_active_ms, std::string provider = "openai",
                               std::string model = "gpt-4o") {
    desktop::SessionRow r;
    r.id = id;
    r.title = "Session " + id;
    r.cwd = "/work/proj";
    r.path = "/sessions/" + id + ".jsonl";
    r.message_count = 8;
    r.last_active_ms = last_active_ms;
    if (!provider.empty()) r.provider = std::move(provider);
    if (!model.empty()) r.model = std::move(model);
    return r;
}

inline desktop::AgentProfileSummary profile(std::string id, std::string name) {
    desktop::AgentProfileSummary p;
    p.id = std::move(id);
    p.display_name = std::move(name);
    p.mode_id = "follow_main";
    return p;
}

}  // namespace cp_test
