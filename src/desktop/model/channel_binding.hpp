#pragma once

// One external chat channel binding as the Channels tab, its editor and the control plane see it.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace desktop {

enum class ChannelFieldKind : std::uint8_t { Text, Checkbox };

// One editable field of a channel's settings.
struct ChannelFieldSpec {
    std::string id;  // the config key the field edits
    std::string label;
    ChannelFieldKind kind = ChannelFieldKind::Text;
    bool required = false;

    bool operator==(const ChannelFieldSpec&) const = default;
};

// A configured value: `bool` for a checkbox, `std::string` for everything else.
struct ChannelFieldValue : std::variant<bool, std::string> {
    using Variant = std::variant<bool, std::string>;
    using Variant::Variant;

    const Variant& variant() const { return *this; }
};

struct ChannelBindingSummary {
    std::string id;
    std::string name;      // the platform's catalogue name
    std::string platform;  // the platform key as stored
    bool enabled = false;
    std::string agent_profile;
    std::string note;
    std::string runtime_support;
    // "disabled", "needs_setup", "partial", "send_only" or "ready".
    std::string status;
    // Set when a required value is missing, whether or not the binding is enabled.
    std::optional<std::string> validation_message;
    std::vector<ChannelFieldSpec> fields;
    std::unordered_map<std::string, ChannelFieldValue> config;

    bool operator==(const ChannelBindingSummary&) const = default;
};

}  // namespace desktop
