#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "desktop/app/desktop_app.hpp"
#include "desktop/views/kit.hpp"
#include "desktop/views/state_kit.hpp"
#include "desktop/views/view_context.hpp"

// Pieces shared by the control-plane cards of the Automations tab.

namespace desktop::views::control_card_kit {

// A 12-px muted paragraph that fills the width (line height 1.25).
Element paragraph(std::string text);

// A finding on the panel surface (padding 12 / 14): a 14-px title over a 12-px muted detail,
// taking the free width, then `trailing`, centred, 12 apart.
Element finding_item(std::string title, std::string detail, Element trailing);

// The pill button naming `tab` as the rail does, sending SelectTab with it.
Element tab_button(const DesktopApp& app, Tab tab);

}  // namespace desktop::views::control_card_kit
