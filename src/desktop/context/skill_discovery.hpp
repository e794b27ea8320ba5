#pragma once

// Finding the skills the agent would load for this workspace, where each comes from and
// how far an operator can trust it.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "desktop/context/load_environment.hpp"
#include "desktop/model/context.hpp"

namespace desktop {

// The folders a skill lies in, by provenance.
struct SkillRoots {
    std::filesystem::path workspace;
    std::filesystem::path project_catalog;  // .kivo/skills
    std::filesystem::path global_catalog;   // skills in the agent directory
    std::vector<std::filesystem::path> starter_catalogs;
};

struct SkillDiscovery {
    std::vector<DiscoveredSkill> skills;   // by name, byte order
    std::vector<std::string> diagnostics;  // "{path}: {message}"
};

// The `skill-catalog` folders shipped with the desktop that exist, in candidate order,
// later names of one place dropped: beside the executable, in the `Resources` folder and
// in the folder above it, in the workspace's dist/varnock.app bundle and in the two
// application bundles under the profile folder.
std::vector<std::filesystem::path> starter_skill_catalogs(const LoadEnvironment& env,
                                                          const std::filesystem::path& workspace);

// Walks the project catalogue, the global catalogue, then each explicit path (the
// resolved `explicit_paths`, then the starter catalogues, each place once). The first
// skill of a name wins; later ones become name-collision diagnostics.
SkillDiscovery discover_skills(const SkillRoots& roots, const std::vector<std::filesystem::path>& explicit_paths);

// The trust verdict and its reason for a skill file loaded with `source`.
std::pair<SkillTrust, std::string> skill_trust(const std::filesystem::path& file, std::string_view source,
                                               const SkillRoots& roots);

}  // namespace desktop
