#pragma once

// The top-level tabs of the window and the sections of the Automations workbench.

#include <array>
#include <cstdint>
#include <string_view>

namespace desktop {

enum class Tab : std::uint8_t { Chat, Sessions, Agents, Channels, Skills, Automations, Security, Settings };

inline constexpr std::array<Tab, 8> kAllTabs{Tab::Chat,   Tab::Sessions,    Tab::Agents,   Tab::Channels,
                                             Tab::Skills, Tab::Automations, Tab::Security, Tab::Settings};

enum class ControlSection : std::uint8_t { Overview, Systems, Vault, Artifacts, Memory, Automations };

inline constexpr std::array<ControlSection, 6> kAllControlSections{
    ControlSection::Overview,  ControlSection::Systems, ControlSection::Vault,
    ControlSection::Artifacts, ControlSection::Memory,  ControlSection::Automations};

// The stored text of a tab: its value name as written ("Chat" … "Settings").
std::string_view stored_text(Tab tab);

// The stored text of a section: its value name in lower case ("overview" … "automations").
std::string_view stored_text(ControlSection section);

}  // namespace desktop
