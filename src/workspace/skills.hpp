#pragma once

// Skill discovery: SKILL.md files (and Markdown files directly in a root) with a front
// matter naming and describing the skill. Nothing here fails or writes; every problem is
// a diagnostic beside the skills.

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace workspace {

// One validated skill file.
struct LoadedSkill {
    std::string name;                 // front matter `name` when present (even empty), else the parent folder's name
    std::string description;          // never blank
    std::filesystem::path file_path;  // as the walk reached it
    std::filesystem::path base_dir;   // parent of file_path, "." when it has none
    std::string source;               // the root's label: "project", "user", "path", …
    bool disable_model_invocation = false;
    bool operator==(const LoadedSkill&) const = default;
};

enum class SkillDiagnosticKind { Warning, Collision };

struct SkillCollision {
    std::string resource_type;  // always "skill"
    std::string name;
    std::filesystem::path winner_path;
    std::filesystem::path loser_path;
    bool operator==(const SkillCollision&) const = default;
};

struct SkillDiagnostic {
    std::string message;
    std::filesystem::path path;  // the file concerned; for a collision the dropped one
    std::optional<SkillCollision> collision;
    SkillDiagnosticKind kind = SkillDiagnosticKind::Warning;
    bool operator==(const SkillDiagnostic&) const = default;
};

struct SkillLoadResult {
    std::vector<LoadedSkill> skills;           // load order
    std::vector<SkillDiagnostic> diagnostics;  // order produced
};

struct SkillFileResult {
    std::vector<SkillDiagnostic> diagnostics;
    std::optional<LoadedSkill> skill;
};

// The running result of one catalogue build, carried across roots.
struct MergeState {
    std::map<std::string, LoadedSkill> skills_by_name;  // exact names, byte order
    std::set<std::filesystem::path> seen_paths;         // canonical paths of the kept skills
    std::vector<SkillDiagnostic> diagnostics;
    std::vector<SkillDiagnostic> collisions;
};

// Walks `root`: directly in it every file named "*.md", below it only files named exactly
// "SKILL.md"; names beginning with "." and folders named "node_modules" are skipped; each
// real folder is read once (link cycles end); files of a folder load before its
// subfolders, each group in byte order of names. A missing or unlistable root gives an
// empty result. Every skill carries `source`.
SkillLoadResult load_skills_from_dir(const std::filesystem::path& root, std::string_view source);

// Reads and validates one skill file. An unreadable file gives the warning "failed to
// parse skill file"; a blank description gives "description is required" and no skill;
// the other findings (front-matter keys outside the defined seven, description and name
// limits, name characters and hyphens) are warnings beside the skill.
SkillFileResult load_skill_file(const std::filesystem::path& path, std::string_view source);

// Merges one root's result: appends its diagnostics; drops, silently, a skill whose
// canonical file path is already kept; drops a skill whose name is already kept and
// records 'name "{}" collision'; keeps the rest. The first skill of a name wins.
void add_skills_dedup(SkillLoadResult result, MergeState& state);

// Merges one directly loaded file: its skill as a one-skill result with its diagnostics,
// or, without a skill, just its diagnostics.
void add_skill_file_result(SkillFileResult result, MergeState& state);

// The finished catalogue: the kept skills by name (byte order) and the diagnostics
// followed by every collision.
struct SkillCatalog {
    std::vector<LoadedSkill> skills;
    std::vector<SkillDiagnostic> diagnostics;
};
SkillCatalog finish_catalog(MergeState state);

}  // namespace workspace
