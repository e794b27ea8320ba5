/*
 * Value messages for the binding editor: one selects a binding by id, while the others change or
 * command an edit and carry no binding id, so their handler must know which binding is being
 * edited.
 */
#pragma once

// Messages: The channel binding editor of the Channels tab.

#include <string>
#include <string_view>

namespace desktop {

struct SelectChannelBinding {
    static constexpr std::string_view name = "SelectChannelBinding";
    std::string binding_id;
    bool operator==(const SelectChannelBinding&) const = default;
};

struct ToggleChannelEnabled {
    static constexpr std::string_view name = "ToggleChannelEnabled";
    bool enabled = false;
    bool operator==(const ToggleChannelEnabled&) const = default;
};

struct UpdateChannelAgentProfile {
    static constexpr std::string_view name = "UpdateChannelAgentProfile";
    std::string text;
    bool operator==(const UpdateChannelAgentProfile&) const = default;
};

struct UpdateChannelField {
    static constexpr std::string_view name = "UpdateChannelField";
    // Names the field to change, so one message type serves text fields with different ids.
    std::string field_id;
    std::string value;
    bool operator==(const UpdateChannelField&) const = default;
};

struct ToggleChannelField {
    // The on/off counterpart of UpdateChannelField: the value travels as a bool, so no text form
    // of true or false has to be agreed on.
    static constexpr std::string_view name = "ToggleChannelField";
    std::string field_id;
    bool value = false;
    bool operator==(const ToggleChannelField&) const = default;
};

struct SaveChannelBinding {
    static constexpr std::string_view name = "SaveChannelBinding";
    bool operator==(const SaveChannelBinding&) const = default;
};

struct ResetChannelBinding {
    static constexpr std::string_view name = "ResetChannelBinding";
    bool operator==(const ResetChannelBinding&) const = default;
};

}  // namespace desktop
