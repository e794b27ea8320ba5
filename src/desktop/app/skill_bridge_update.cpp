// The skill settings and local bridge editors.
#include "desktop/app/editor_update.hpp"
#include "desktop/app/settings_drafts.hpp"
#include "desktop/app/settings_save_update.hpp"
#include "desktop/model/snapshot.hpp"

namespace desktop {
namespace {

// The write gets its own copy of the skill drafts, so edits made while the save runs do not reach
// it.
UpdateResult save_skills(DesktopApp& app) {
    return start_save(app, SkillsWrite{skill_drafts(app.drafts)});
}

}  // namespace

// Changes only the draft; nothing is written until a save starts.
UpdateResult handle(DesktopApp& app, ToggleSkillCommands m) {
    app.drafts.skill_commands_enabled = m.enabled;
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, UpdateGlobalSkillPaths m) {
    app.drafts.global_skill_paths = std::move(m.text);
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, UpdateProjectSkillPaths m) {
    app.drafts.project_skill_paths = std::move(m.text);
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, SaveSkillSettings) {
    return save_skills(app);
}

UpdateResult handle(DesktopApp& app, ApplySkillPreset m) {
    // Checked before the drafts change: start_save would refuse as well, but only after the preset
    // had overwritten them.
    if (save_in_flight(app)) return std::nullopt;
    auto group = skill_drafts(app.drafts);
    const auto& context = app.snapshot->context;
    settings::apply_skill_catalog_preset(group, m.preset, context.global_skills_root,
                                         context.project_skills_root);
    // Stored first because save_skills builds its write from app.drafts, not from group.
    store(app.drafts, group);
    return save_skills(app);
}

UpdateResult handle(DesktopApp& app, ToggleLocalBridgeEnabled m) {
    app.drafts.bridge_enabled = m.enabled;
    return std::nullopt;
}

// Keeps the port as typed text; it is not parsed or range-checked at this point.
UpdateResult handle(DesktopApp& app, UpdateLocalBridgePort m) {
    app.drafts.bridge_port = std::move(m.text);
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, UpdateLocalBridgeControlPlaneUrl m) {
    app.drafts.bridge_control_plane_url = std::move(m.text);
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, UpdateLocalBridgeDeviceLabel m) {
    app.drafts.bridge_device_label = std::move(m.text);
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, SaveLocalBridgeSettings) {
    return start_save(app, BridgeWrite{bridge_drafts(app.drafts)});
}

// Same order as the skill preset: refuse while a save runs, fill the group, store it, then save.
UpdateResult handle(DesktopApp& app, ApplyLocalBridgeQuickAction m) {
    if (save_in_flight(app)) return std::nullopt;
    auto group = bridge_drafts(app.drafts);
    settings::fill_bridge_quick_action(group, m.action);
    store(app.drafts, group);
    // The drafts already hold these values, so the group can be moved into the write instead of
    // being built from them again.
    return start_save(app, BridgeWrite{std::move(group)});
}

}  // namespace desktop
