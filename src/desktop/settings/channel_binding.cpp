#include "desktop/settings/channel_binding.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "desktop/settings/patch_writer.hpp"

namespace desktop::settings {

namespace {

template <class Map>
nlohmann::json config_object(const Map& values) {
    nlohmann::json config = nlohmann::json::object();
    for (const auto& [field, value] : values)
        std::visit([&, &key = field](const auto& v) { config[key] = v; }, value.variant());
    return config;
}

template <class Map>
nlohmann::json binding_object(const ChannelBindingSummary& binding, bool enabled, const std::string& agent_profile,
                              const Map& values) {
    return {
        {"id", binding.id},
        {"platform", binding.platform},
        {"enabled", enabled},
        {"agentProfile", agent_profile},
        {"config", config_object(values)},
    };
}

}  // namespace

SaveOutcome save_channel_binding(const SettingsPaths& paths, std::span<const ChannelBindingSummary> bindings,
                                 const ChannelEditorDrafts& drafts) {
    const auto selected = std::ranges::find(bindings, drafts.channel_binding_id, &ChannelBindingSummary::id);
    if (selected == bindings.end()) return SaveOutcome::err("Selected channel binding is missing");
    nlohmann::json array = nlohmann::json::array();
    for (const auto& binding : bindings) {
        if (binding.id == selected->id)
            array.push_back(binding_object(binding, drafts.channel_enabled, drafts.channel_agent_profile,
                                           drafts.channel_field_values));
        else
            array.push_back(binding_object(binding, binding.enabled, binding.agent_profile, binding.config));
    }
    auto written = write_patch(Scope::Project, paths, {{"bindings", std::move(array)}});
    if (!written) return SaveOutcome::err(fmt::format("Failed to save channel binding: {}", written.error()));
    return SaveOutcome::ok(fmt::format("Saved channel binding {} in {}", selected->id, path_text(*written)));
}

}  // namespace desktop::settings
