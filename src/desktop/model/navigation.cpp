/*
 * Maps tabs and workbench sections to their stored texts. Tabs keep their capital letter while
 * sections are lower case, so the two sets stay distinct even for the shared name Automations.
 */
#include "desktop/model/navigation.hpp"

namespace desktop {

std::string_view stored_text(Tab tab) {
    switch (tab) {
        case Tab::Chat: return "Chat";
        case Tab::Sessions: return "Sessions";
        case Tab::Agents: return "Agents";
        case Tab::Channels: return "Channels";
        case Tab::Skills: return "Skills";
        case Tab::Automations: return "Automations";
        case Tab::Security: return "Security";
        case Tab::Settings: return "Settings";
    }
    // Reached only by a number cast to Tab that matches no enumerator; it falls back to the first
    // tab.
    return "Chat";
}

std::string_view stored_text(ControlSection section) {
    switch (section) {
        case ControlSection::Overview: return "overview";
        case ControlSection::Systems: return "systems";
        case ControlSection::Vault: return "vault";
        case ControlSection::Artifacts: return "artifacts";
        case ControlSection::Memory: return "memory";
        case ControlSection::Automations: return "automations";
    }
    // The same fallback for sections: an unmatched value reads as the overview.
    return "overview";
}

}  // namespace desktop
