/*
 * Plain values that carry an edit or a command of the agent editor to the `handle` overloads. An
 * update message holds the full new text of its field, which replaces the draft. The save, create
 * and reset messages hold nothing, because their handlers read the drafts when the message is
 * applied; an edit must therefore be applied before the save that should include it.
 */
#pragma once

// Messages: The agent profile editor of the Agents tab.

#include <string>
#include <string_view>

namespace desktop {

struct SelectAgentProfile {
    static constexpr std::string_view name = "SelectAgentProfile";
    std::string profile_id;
    bool operator==(const SelectAgentProfile&) const = default;
};

struct UpdateAgentDisplayName {
    static constexpr std::string_view name = "UpdateAgentDisplayName";
    std::string text;
    bool operator==(const UpdateAgentDisplayName&) const = default;
};

struct UpdateAgentDescription {
    static constexpr std::string_view name = "UpdateAgentDescription";
    std::string text;
    bool operator==(const UpdateAgentDescription&) const = default;
};

// Each of the two modes has a message of its own without a value, so no other mode text can arrive
// this way; the handler stores "follow_main" for this one and "override" for the other.
struct SetAgentModeFollowMain {
    static constexpr std::string_view name = "SetAgentModeFollowMain";
    bool operator==(const SetAgentModeFollowMain&) const = default;
};

struct SetAgentModeOverride {
    static constexpr std::string_view name = "SetAgentModeOverride";
    bool operator==(const SetAgentModeOverride&) const = default;
};

struct UpdateAgentProvider {
    static constexpr std::string_view name = "UpdateAgentProvider";
    std::string text;
    bool operator==(const UpdateAgentProvider&) const = default;
};

struct UpdateAgentModel {
    static constexpr std::string_view name = "UpdateAgentModel";
    std::string text;
    bool operator==(const UpdateAgentModel&) const = default;
};

// The whole list travels as one text and goes into the `agent_skills` draft unsplit, in that
// draft's "; " form.
struct UpdateAgentSkills {
    static constexpr std::string_view name = "UpdateAgentSkills";
    std::string text;
    bool operator==(const UpdateAgentSkills&) const = default;
};

struct UpdateAgentPrompts {
    static constexpr std::string_view name = "UpdateAgentPrompts";
    std::string text;
    bool operator==(const UpdateAgentPrompts&) const = default;
};

struct SaveAgentProfile {
    static constexpr std::string_view name = "SaveAgentProfile";
    bool operator==(const SaveAgentProfile&) const = default;
};

// Fills `custom_agent_id`, a draft apart from `agent_profile_id`, so typing a new id does not
// change which profile a reset applies to.
struct UpdateCustomAgentId {
    static constexpr std::string_view name = "UpdateCustomAgentId";
    std::string text;
    bool operator==(const UpdateCustomAgentId&) const = default;
};

struct CreateAgentProfile {
    static constexpr std::string_view name = "CreateAgentProfile";
    bool operator==(const CreateAgentProfile&) const = default;
};

struct ResetAgentProfile {
    static constexpr std::string_view name = "ResetAgentProfile";
    bool operator==(const ResetAgentProfile&) const = default;
};

}  // namespace desktop
