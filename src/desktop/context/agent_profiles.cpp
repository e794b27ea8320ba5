/*
 * Lays the settings' profile entries over the built-in profiles and turns each result into a
 * display row. merged_profiles changes or adds profiles; build_agent_profiles then looks each one
 * up again in the settings and in an unmodified list of built-ins. That second lookup lets
 * summarize tell whether a profile was customized and show the shipped values beside the current
 * ones.
 */
#include "desktop/context/agent_profiles.hpp"

#include <algorithm>
#include <map>

#include <fmt/format.h>

#include "text/ascii_case.hpp"
#include "setup_registry/builtin_agent_profiles.hpp"

namespace desktop {
namespace {

using ProfileEntries = std::map<std::string, config::AgentProfileConfig>;

bool is_override(const std::string& mode) { return text::ascii_lower(mode) == "override"; }

// An absent field keeps the shipped value, while a field that is present but empty replaces it: an
// empty skills list clears the built-in skills.
void apply_entry(setup_registry::BuiltinAgentProfile& profile, const config::AgentProfileConfig& entry) {
    if (entry.display_name) profile.display_name = *entry.display_name;
    if (entry.description) profile.description = *entry.description;
    if (entry.provider) profile.provider = entry.provider;
    if (entry.model) profile.model = entry.model;
    if (entry.skills) profile.skills = *entry.skills;
    if (entry.prompts) profile.prompts = *entry.prompts;
    if (entry.mode) profile.override_mode = is_override(*entry.mode);
}

setup_registry::BuiltinAgentProfile custom_profile(const std::string& id, const config::AgentProfileConfig& entry) {
    setup_registry::BuiltinAgentProfile profile;
    profile.id = id;
    profile.display_name = entry.display_name.value_or(id);
    profile.description = entry.description.value_or("");
    profile.skills = entry.skills.value_or(std::vector<std::string>{});
    profile.prompts = entry.prompts.value_or(std::vector<std::string>{});
    profile.provider = entry.provider;
    profile.model = entry.model;
    // Without a mode the profile follows the main settings, even when the entry names a provider
    // or a model.
    profile.override_mode = entry.mode && is_override(*entry.mode);
    return profile;
}

std::vector<setup_registry::BuiltinAgentProfile> merged_profiles(const ProfileEntries& entries) {
    auto profiles = setup_registry::builtin_agent_profiles();
    for (const auto& [id, entry] : entries) {
        // Searched afresh for each entry, because push_back below may reallocate profiles and
        // invalidate earlier iterators.
        auto found = std::ranges::find(profiles, id, &setup_registry::BuiltinAgentProfile::id);
        if (found != profiles.end()) {
            apply_entry(*found, entry);
        } else {
            profiles.push_back(custom_profile(id, entry));
        }
    }
    return profiles;
}

std::string mode_id(bool override_mode) { return override_mode ? "override" : "follow_main"; }

std::string skill_scope(const setup_registry::BuiltinAgentProfile& profile, const config::AgentProfileConfig* entry,
                        const setup_registry::BuiltinAgentProfile* base) {
    // The entry is asked before the base: an entry with an empty skills list reads as disabled
    // even if the built-in ships skills, while an entry that sets only a model falls through to
    // the base.
    if (entry && entry->skills) return profile.skills.empty() ? "Per-agent bundle disabled" : "Per-agent custom bundle";
    if (base && !base->skills.empty()) return "Shipped profile bundle";
    return "Global-only";
}

AgentProfileSummary summarize(const setup_registry::BuiltinAgentProfile& profile, const config::AgentProfileConfig* entry,
                              const setup_registry::BuiltinAgentProfile* base) {
    AgentProfileSummary row;
    row.id = profile.id;
    row.display_name = profile.display_name;
    row.description = profile.description;
    row.mode_id = mode_id(profile.override_mode);
    row.mode_label = profile.override_mode ? fmt::format("Override: {}/{}", profile.provider.value_or("?"),
                                                         profile.model.value_or("?"))
                                           : "Follows main settings";
    // A provider or model set on a profile that follows the main settings is not in force, so the
    // row leaves both unset; the base values further down are copied regardless of mode.
    if (profile.override_mode) {
        row.provider = profile.provider;
        row.model = profile.model;
    }
    row.skills = profile.skills;
    row.prompts = profile.prompts;
    row.skill_scope = skill_scope(profile, entry, base);
    // True as soon as the settings hold an entry for this id, even one that sets no field.
    row.has_customizations = entry != nullptr;
    row.is_builtin = base != nullptr;
    if (base) {
        row.builtin_skills = base->skills;
        row.base_display_name = base->display_name;
        row.base_description = base->description;
        row.base_mode_id = mode_id(base->override_mode);
        row.base_provider = base->provider;
        row.base_model = base->model;
        row.base_prompts = base->prompts;
    }
    return row;
}

}  // namespace

std::vector<AgentProfileSummary> build_agent_profiles(const config::Config& settings) {
    // Static, so that the reference below can bind to an empty map without copying the settings'
    // one.
    static const ProfileEntries kNoEntries;
    const ProfileEntries& entries = settings.agent_profiles ? *settings.agent_profiles : kNoEntries;
    // Must outlive the loop, as summarize receives pointers into it. It keeps the shipped values
    // because apply_entry works on a separate list.
    const auto bases = setup_registry::builtin_agent_profiles();
    std::vector<AgentProfileSummary> rows;
    for (const auto& profile : merged_profiles(entries)) {
        auto entry = entries.find(profile.id);
        auto base = std::ranges::find(bases, profile.id, &setup_registry::BuiltinAgentProfile::id);
        rows.push_back(summarize(profile, entry == entries.end() ? nullptr : &entry->second,
                                 base == bases.end() ? nullptr : &*base));
    }
    return rows;
}

std::vector<AgentChoice> agent_choices(const std::vector<AgentProfileSummary>& profiles) {
    std::vector<AgentChoice> choices;
    for (const auto& profile : profiles) choices.push_back({profile.id, profile.display_name});
    return choices;
}

}  // namespace desktop
