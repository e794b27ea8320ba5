/*
 * Merges loaded skills into one catalog through a shared MergeState. The first skill to claim a
 * name is kept, so the order of the add calls decides the winner; finish_catalog comes last and
 * puts collisions after the other diagnostics.
 */
#include <fmt/format.h>

#include <system_error>

#include "workspace/skills.hpp"

namespace workspace {

namespace {

// Resolving links lets two routes to one file compare equal; if that fails, the path as given
// serves as the key.
std::filesystem::path canonical_or_given(const std::filesystem::path& path) {
    std::error_code ec;
    auto canonical = std::filesystem::canonical(path, ec);
    return ec ? path : canonical;
}

}  // namespace

void add_skills_dedup(SkillLoadResult result, MergeState& state) {
    for (auto& d : result.diagnostics) state.diagnostics.push_back(std::move(d));
    for (auto& skill : result.skills) {
        auto key = canonical_or_given(skill.file_path);
        // Tested before the name, so a kept file reached a second time is dropped silently instead
        // of colliding with itself.
        if (state.seen_paths.contains(key)) continue;
        if (auto kept = state.skills_by_name.find(skill.name); kept != state.skills_by_name.end()) {
            state.collisions.push_back(
                SkillDiagnostic{fmt::format("name \"{}\" collision", skill.name), skill.file_path,
                                SkillCollision{"skill", skill.name, kept->second.file_path, skill.file_path},
                                SkillDiagnosticKind::Collision});
            continue;
        }
        state.seen_paths.insert(std::move(key));
        // The next statement moves the skill into the map, so the key needs its own copy.
        auto name = skill.name;
        state.skills_by_name.emplace(std::move(name), std::move(skill));
    }
}

void add_skill_file_result(SkillFileResult result, MergeState& state) {
    if (!result.skill) {
        for (auto& d : result.diagnostics) state.diagnostics.push_back(std::move(d));
        return;
    }
    SkillLoadResult one;
    one.skills.push_back(std::move(*result.skill));
    one.diagnostics = std::move(result.diagnostics);
    add_skills_dedup(std::move(one), state);
}

SkillCatalog finish_catalog(MergeState state) {
    SkillCatalog out;
    out.skills.reserve(state.skills_by_name.size());
    for (auto& [name, skill] : state.skills_by_name) out.skills.push_back(std::move(skill));
    out.diagnostics = std::move(state.diagnostics);
    for (auto& c : state.collisions) out.diagnostics.push_back(std::move(c));
    return out;
}

}  // namespace workspace
