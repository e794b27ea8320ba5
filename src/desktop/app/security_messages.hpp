/*
 * Messages for editing, saving and checking the security policy and the gateway. Those for text
 * fields and switches carry the new value and only alter the drafts, so nothing is written until a
 * save. Messages without a payload leave it to the handler to read what it needs from the app
 * state at that moment. All are plain values that compare by content.
 */
#pragma once

// Messages: The security policy and the gateway.

#include <string>
#include <string_view>

#include "desktop/app/presets.hpp"
#include "desktop/model/security_state.hpp"

namespace desktop {

struct UpdateSecurityProfile {
    static constexpr std::string_view name = "UpdateSecurityProfile";
    std::string text;
    bool operator==(const UpdateSecurityProfile&) const = default;
};

// `enabled` is the state to set, not a request to flip, so handling the same message twice ends in
// the same draft.
struct ToggleSecurityDefaultPermissive {
    static constexpr std::string_view name = "ToggleSecurityDefaultPermissive";
    bool enabled = false;
    bool operator==(const ToggleSecurityDefaultPermissive&) const = default;
};

struct ToggleSecurityAllowDangerous {
    static constexpr std::string_view name = "ToggleSecurityAllowDangerous";
    bool enabled = false;
    bool operator==(const ToggleSecurityAllowDangerous&) const = default;
};

struct UpdateSandboxMode {
    static constexpr std::string_view name = "UpdateSandboxMode";
    std::string text;
    bool operator==(const UpdateSandboxMode&) const = default;
};

struct ToggleBrowserAutomation {
    static constexpr std::string_view name = "ToggleBrowserAutomation";
    bool enabled = false;
    bool operator==(const ToggleBrowserAutomation&) const = default;
};

struct ToggleConflictGuard {
    static constexpr std::string_view name = "ToggleConflictGuard";
    bool enabled = false;
    bool operator==(const ToggleConflictGuard&) const = default;
};

// The directories travel as one text, exactly as typed; the handler does not split or check it.
struct UpdateScopedDirectories {
    static constexpr std::string_view name = "UpdateScopedDirectories";
    std::string text;
    bool operator==(const UpdateScopedDirectories&) const = default;
};

// Carries no values: the drafts as they are when the message is handled get saved.
struct SaveSecuritySettings {
    static constexpr std::string_view name = "SaveSecuritySettings";
    bool operator==(const SaveSecuritySettings&) const = default;
};

// Fills the security drafts and saves them in one step, with no separate SaveSecuritySettings
// needed.
struct ApplySecurityPreset {
    static constexpr std::string_view name = "ApplySecurityPreset";
    SecurityPreset preset{};
    bool operator==(const ApplySecurityPreset&) const = default;
};

struct ApplyGatewayPreset {
    static constexpr std::string_view name = "ApplyGatewayPreset";
    GatewayPreset preset{};
    bool operator==(const ApplyGatewayPreset&) const = default;
};

struct UpdateGatewayCustomUrl {
    static constexpr std::string_view name = "UpdateGatewayCustomUrl";
    std::string text;
    bool operator==(const UpdateGatewayCustomUrl&) const = default;
};

// Unlike the other switches it names no target state, so sending it twice is not the same as
// sending it once.
struct ToggleGatewayAdvanced {
    static constexpr std::string_view name = "ToggleGatewayAdvanced";
    bool operator==(const ToggleGatewayAdvanced&) const = default;
};

// Reports the health found in the loaded snapshot and then asks for a reload.
struct RunGatewayHealthCheck {
    static constexpr std::string_view name = "RunGatewayHealthCheck";
    bool operator==(const RunGatewayHealthCheck&) const = default;
};

struct CopyGatewayConfig {
    static constexpr std::string_view name = "CopyGatewayConfig";
    bool operator==(const CopyGatewayConfig&) const = default;
};

struct CopyGatewayToken {
    static constexpr std::string_view name = "CopyGatewayToken";
    bool operator==(const CopyGatewayToken&) const = default;
};

// The handler hands over the current security drafts as well, not just the request for a token.
struct RotateGatewayToken {
    static constexpr std::string_view name = "RotateGatewayToken";
    bool operator==(const RotateGatewayToken&) const = default;
};

}  // namespace desktop
