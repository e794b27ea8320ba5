#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "desktop/app/desktop_app.hpp"
#include "desktop/views/view_context.hpp"

// Every discovered skill with its trust, source and whether the model may call it.

namespace desktop::views {

// How many discovered skills have each trust, source ("project", "user", "bundle", "path",
// compared exactly) and model-call setting.
struct SkillCatalogCounts {
    std::size_t trusted = 0, review = 0, risky = 0;
    std::size_t project = 0, user = 0, bundle = 0, path = 0;
    std::size_t callable = 0, contained = 0;
};
SkillCatalogCounts count_skill_catalog(const std::vector<DiscoveredSkill>& skills);

std::string skill_trust_label(const DesktopApp& app, SkillTrust trust);
// "Global", "Project", "Bundled", "Path", else "Unknown" (in both languages).
std::string skill_source_label(const DesktopApp& app, std::string_view source);

Element view_skill_board(const DesktopApp& app);

}  // namespace desktop::views
