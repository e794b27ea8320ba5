/*
 * Applies security and gateway messages to the drafts and starts the saves. Simple edits set one
 * draft field and return no task. Presets rewrite the security drafts as a group through
 * `fill_security`, and saves pair that group with the policy from the loaded snapshot. The health
 * check works from the same snapshot and ends in a reload.
 */
#include "desktop/app/security_update.hpp"

#include <fmt/format.h>

#include "desktop/app/refresh_update.hpp"
#include "desktop/app/settings_drafts.hpp"
#include "desktop/app/settings_outcome.hpp"
#include "desktop/app/settings_save_update.hpp"
#include "desktop/model/snapshot.hpp"

namespace desktop {
namespace {

// The write gets both the policy as loaded and the edited drafts, so the task needs nothing more
// from the app state.
UpdateResult save_security(DesktopApp& app) {
    return start_save(app, SecurityWrite{app.snapshot->context.security, security_drafts(app.drafts)});
}

// Applies a draft filler to the security group of the drafts.
template <class Fill>
void fill_security(DesktopApp& app, Fill fill) {
    // `group` is a separate value; what `fill` changes reaches the app only through `store`.
    auto group = security_drafts(app.drafts);
    fill(group);
    store(app.drafts, group);
}

}  // namespace

UpdateResult handle(DesktopApp& app, UpdateSecurityProfile m) {
    app.drafts.security_profile = std::move(m.text);
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, ToggleSecurityDefaultPermissive m) {
    app.drafts.default_permissive = m.enabled;
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, ToggleSecurityAllowDangerous m) {
    app.drafts.allow_dangerous = m.enabled;
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, UpdateSandboxMode m) {
    app.drafts.sandbox_mode = std::move(m.text);
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, ToggleBrowserAutomation m) {
    app.drafts.browser_automation = m.enabled;
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, ToggleConflictGuard m) {
    app.drafts.conflict_guard = m.enabled;
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, UpdateScopedDirectories m) {
    app.drafts.scoped_directories = std::move(m.text);
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, SaveSecuritySettings) {
    return save_security(app);
}

UpdateResult handle(DesktopApp& app, ApplySecurityPreset m) {
    // Tested before the drafts are touched, so a preset chosen during a running save is dropped
    // whole rather than left behind as unsaved edits.
    if (save_in_flight(app)) return std::nullopt;
    fill_security(app, [&](settings::SecurityDrafts& group) {
        settings::apply_security_preset(group, m.preset, app.snapshot->context.cwd);
    });
    return save_security(app);
}

UpdateResult handle(DesktopApp& app, ApplyGatewayPreset m) {
    // Custom passes even during a save; the other presets are dropped with the drafts unchanged.
    if (m.preset != GatewayPreset::Custom && save_in_flight(app)) return std::nullopt;
    bool save = false;
    // `save` is set through the capture while `fill_security` runs, so it is ready for the test
    // that follows.
    fill_security(app,
                  [&](settings::SecurityDrafts& group) { save = settings::apply_gateway_preset(group, m.preset); });
    if (save) return save_security(app);
    // Reached when the preset asks for no save: the drafts have changed, but the user still has to
    // save them.
    show_text(app, "Custom gateway mode unlocked. Add the endpoint, then save security settings.");
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, UpdateGatewayCustomUrl m) {
    app.drafts.gateway_custom_url = std::move(m.text);
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, ToggleGatewayAdvanced) {
    fill_security(app, [](settings::SecurityDrafts& group) { settings::toggle_gateway_advanced(group); });
    return std::nullopt;
}

// No request goes to the gateway here. The text describes the health as of the last load, and the
// reload returned at the end brings a newer state, which a further check would then report.
UpdateResult handle(DesktopApp& app, RunGatewayHealthCheck) {
    const auto& gateway = app.snapshot->context.security.gateway;
    switch (gateway.health) {
        case GatewayHealth::Disabled: show_text(app, "Gateway is disabled. Provider traffic remains direct."); break;
        case GatewayHealth::PolicyReady:
            show_text(app, fmt::format("Gateway policy is ready: {}", gateway.effective_endpoint));
            break;
        case GatewayHealth::Reachable:
            show_text(app, fmt::format("Gateway endpoint is reachable: {}", gateway.effective_endpoint));
            break;
        case GatewayHealth::NeedsAttention:
        case GatewayHealth::Invalid:
            // Only the first diagnostic is shown, and the fixed text covers an empty list, on
            // which `front` must not be called.
            show_error(app, gateway.diagnostics.empty() ? std::string("Gateway needs attention")
                                                        : gateway.diagnostics.front());
            break;
    }
    return start_reload(app);
}

// Unsaved edits in the security drafts go into this write too, next to the loaded policy.
UpdateResult handle(DesktopApp& app, RotateGatewayToken) {
    return start_save(app, GatewayTokenWrite{app.snapshot->context.security, security_drafts(app.drafts)});
}

}  // namespace desktop
