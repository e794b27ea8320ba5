#pragma once

#include <string>

#include "desktop/app/desktop_app.hpp"
#include "desktop/views/view_context.hpp"

// Every discovered skill with its trust, source and whether the model may call it.

namespace desktop::views {

std::string skill_trust_label(const DesktopApp& app, SkillTrust trust);
// "Global", "Project", "Bundled", "Path", else "Unknown" (in both languages).
std::string skill_source_label(const DesktopApp& app, std::string_view source);

Element view_skill_board(const DesktopApp& app);

}  // namespace desktop::views
