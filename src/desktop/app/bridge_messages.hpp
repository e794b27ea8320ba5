/*
 * Value messages for edits and commands on the bridge settings, one struct per action. Each is
 * data only, with a compile-time name that takes no part in the defaulted equality.
 */
#pragma once

// Messages: The local bridge settings.

#include <string>
#include <string_view>

#include "desktop/app/presets.hpp"

namespace desktop {

struct ToggleLocalBridgeEnabled {
    static constexpr std::string_view name = "ToggleLocalBridgeEnabled";
    bool enabled = false;
    bool operator==(const ToggleLocalBridgeEnabled&) const = default;
};

struct UpdateLocalBridgePort {
    static constexpr std::string_view name = "UpdateLocalBridgePort";
    // Kept as typed text, so an empty or non-numeric entry can be carried while the user is still
    // editing.
    std::string text;
    bool operator==(const UpdateLocalBridgePort&) const = default;
};

struct UpdateLocalBridgeControlPlaneUrl {
    static constexpr std::string_view name = "UpdateLocalBridgeControlPlaneUrl";
    std::string text;
    bool operator==(const UpdateLocalBridgeControlPlaneUrl&) const = default;
};

struct UpdateLocalBridgeDeviceLabel {
    static constexpr std::string_view name = "UpdateLocalBridgeDeviceLabel";
    std::string text;
    bool operator==(const UpdateLocalBridgeDeviceLabel&) const = default;
};

struct SaveLocalBridgeSettings {
    static constexpr std::string_view name = "SaveLocalBridgeSettings";
    bool operator==(const SaveLocalBridgeSettings&) const = default;
};

struct ApplyLocalBridgeQuickAction {
    static constexpr std::string_view name = "ApplyLocalBridgeQuickAction";
    // The braces value-initialize the action, so a default-built message does not start with an
    // indeterminate value.
    LocalBridgeQuickAction action{};
    bool operator==(const ApplyLocalBridgeQuickAction&) const = default;
};

}  // namespace desktop
