#include "desktop/settings/agent_profiles.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "desktop/common/json_object_file.hpp"
#include "desktop/common/text.hpp"
#include "desktop/settings/list_entries.hpp"
#include "desktop/settings/patch_writer.hpp"
#include "text/ascii_case.hpp"

namespace desktop::settings {

namespace {

struct EditedProfile {
    std::string display_name;
    std::string description;
    std::string mode;
    std::string provider;
    std::string model;
    std::vector<std::string> skills;
    std::vector<std::string> prompts;
};

EditedProfile edited_profile(const AgentEditorDrafts& drafts) {
    return {std::string(desktop::trim(drafts.agent_display_name)), std::string(desktop::trim(drafts.agent_description)),
            std::string(desktop::trim(drafts.agent_mode)),         std::string(desktop::trim(drafts.agent_provider)),
            std::string(desktop::trim(drafts.agent_model)),        split_list_entries(drafts.agent_skills),
            split_list_entries(drafts.agent_prompts)};
}

const AgentProfileSummary* find_profile(std::span<const AgentProfileSummary> profiles, std::string_view id) {
    const auto found = std::ranges::find(profiles, id, &AgentProfileSummary::id);
    return found == profiles.end() ? nullptr : &*found;
}

// Only what differs from the profile's base is stored.
nlohmann::json override_object(const AgentProfileSummary& base, const EditedProfile& edited) {
    nlohmann::json object = nlohmann::json::object();
    if (edited.display_name != base.base_display_name.value_or("")) object["display_name"] = edited.display_name;
    if (edited.description != base.base_description.value_or("")) object["description"] = edited.description;
    if (edited.mode != base.base_mode_id.value_or("follow_main")) object["mode"] = edited.mode;
    if (edited.mode == "override") {
        if (!edited.provider.empty() && edited.provider != base.base_provider.value_or(""))
            object["provider"] = edited.provider;
        if (!edited.model.empty() && edited.model != base.base_model.value_or("")) object["model"] = edited.model;
    }
    if (edited.skills != base.builtin_skills) object["skills"] = edited.skills;
    if (edited.prompts != base.base_prompts) object["prompts"] = edited.prompts;
    return object;
}

nlohmann::json created_object(const EditedProfile& edited) {
    nlohmann::json object = {
        {"display_name", edited.display_name},
        {"description", edited.description},
        {"mode", edited.mode},
    };
    if (edited.mode == "override") {
        object["provider"] = edited.provider;
        object["model"] = edited.model;
    }
    if (!edited.skills.empty()) object["skills"] = edited.skills;
    if (!edited.prompts.empty()) object["prompts"] = edited.prompts;
    return object;
}

std::expected<std::filesystem::path, std::string> write_profiles(const SettingsPaths& paths,
                                                                 const nlohmann::json& updated) {
    const auto stored = read_json_object_file(paths.global_settings());
    const auto found = stored.find("agent_profiles");
    const auto& stored_map = found != stored.end() && found->is_object() ? *found : nlohmann::json::object();
    return write_patch(Scope::Global, paths, agent_profiles_patch(stored_map, updated));
}

bool is_separator(char c) {
    return c == ' ' || c == '-' || c == '/' || c == '_';
}

}  // namespace

nlohmann::json read_agent_profiles_object(const std::filesystem::path& settings_path) {
    const auto settings = read_json_object_file(settings_path);
    for (const char* key : {"agent_profiles", "agentProfiles"}) {
        const auto found = settings.find(key);
        if (found != settings.end() && found->is_object()) return *found;
    }
    return nlohmann::json::object();
}

std::string slugify_agent_id(std::string_view typed) {
    std::string slug;
    bool after_separator = false;
    for (char c : desktop::trim(typed)) {
        if (const char lower = text::ascii_lower(c); (lower >= 'a' && lower <= 'z') || (c >= '0' && c <= '9')) {
            slug.push_back(lower);
            after_separator = false;
        } else if (is_separator(c) && !after_separator) {
            slug.push_back('-');
            after_separator = true;
        }
    }
    const auto first = slug.find_first_not_of('-');
    if (first == std::string::npos) return {};
    return slug.substr(first, slug.find_last_not_of('-') - first + 1);
}

nlohmann::json agent_profiles_patch(const nlohmann::json& stored, const nlohmann::json& updated) {
    nlohmann::json patch = {{"agentProfiles", nullptr}};
    if (updated.empty()) {
        patch["agent_profiles"] = nullptr;
        return patch;
    }
    nlohmann::json profiles = updated;
    for (const auto& [id, old_object] : stored.items()) {
        const auto kept = updated.find(id);
        if (kept == updated.end()) {
            profiles[id] = nullptr;
        } else if (old_object.is_object() && kept->is_object()) {
            for (const auto& [key, ignored] : old_object.items())
                if (!kept->contains(key)) profiles[id][key] = nullptr;
        }
    }
    patch["agent_profiles"] = std::move(profiles);
    return patch;
}

SaveOutcome save_agent_profile(const SettingsPaths& paths, std::span<const AgentProfileSummary> profiles,
                               const AgentEditorDrafts& drafts) {
    const auto* profile = find_profile(profiles, drafts.agent_profile_id);
    if (!profile) return SaveOutcome::err("Selected agent profile is missing");
    auto map = read_agent_profiles_object(paths.global_settings());
    auto object = override_object(*profile, edited_profile(drafts));
    if (object.empty())
        map.erase(profile->id);
    else
        map[profile->id] = std::move(object);
    auto written = write_profiles(paths, map);
    if (!written) return SaveOutcome::err(fmt::format("Failed to save agent profile: {}", written.error()));
    return SaveOutcome::ok(fmt::format("Saved profile override for {} in {}", profile->id, path_text(*written)));
}

std::expected<CreatedProfile, std::string> create_agent_profile(const SettingsPaths& paths,
                                                                std::span<const AgentProfileSummary> profiles,
                                                                const AgentEditorDrafts& drafts) {
    const auto id = slugify_agent_id(drafts.custom_agent_id);
    if (id.empty()) return std::unexpected(std::string("Custom agent id cannot be empty"));
    auto map = read_agent_profiles_object(paths.global_settings());
    if (find_profile(profiles, id) || map.contains(id))
        return std::unexpected(fmt::format("Agent profile {} already exists", id));
    const auto edited = edited_profile(drafts);
    if (edited.display_name.empty()) return std::unexpected(std::string("Custom agent display name cannot be empty"));
    if (edited.mode == "override" && (edited.provider.empty() || edited.model.empty()))
        return std::unexpected(std::string("Override agents require both provider and model"));
    map[id] = created_object(edited);
    auto written = write_profiles(paths, map);
    if (!written) return std::unexpected(fmt::format("Failed to create agent profile: {}", written.error()));
    return CreatedProfile{id, fmt::format("Created custom profile {} in {}", id, path_text(*written))};
}

SaveOutcome reset_agent_profile(const SettingsPaths& paths, std::span<const AgentProfileSummary> profiles,
                                std::string_view profile_id) {
    const auto* profile = find_profile(profiles, profile_id);
    if (!profile) return SaveOutcome::err("Selected agent profile is missing");
    auto map = read_agent_profiles_object(paths.global_settings());
    map.erase(profile->id);
    auto written = write_profiles(paths, map);
    if (!written) return SaveOutcome::err(fmt::format("Failed to reset agent profile: {}", written.error()));
    return SaveOutcome::ok(fmt::format("Reset profile override for {} in {}", profile->id, path_text(*written)));
}

}  // namespace desktop::settings
