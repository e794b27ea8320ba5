/*
 * Plain value types that each carry one user action to the handle overload chosen by their type. A
 * message holds just the data its handler works from, and those without fields say everything by
 * their type. The name constant repeats the type's name as text, and the defaulted equality
 * compares the payload, so two messages of one type without fields are equal.
 */
#pragma once

// Messages: Navigation and selection: the rail, the top bar, the sidebar and the sessions page.

#include <string>
#include <string_view>

#include "desktop/model/navigation.hpp"
#include "workspace/memory_entry.hpp"

namespace desktop {

struct ToggleSidebar {
    static constexpr std::string_view name = "ToggleSidebar";
    bool operator==(const ToggleSidebar&) const = default;
};

struct ToggleChatInspector {
    static constexpr std::string_view name = "ToggleChatInspector";
    bool operator==(const ToggleChatInspector&) const = default;
};

struct SelectTab {
    static constexpr std::string_view name = "SelectTab";
    Tab tab{};
    bool operator==(const SelectTab&) const = default;
};

// Changes the section alone; the tab on show stays as it is, unlike with OpenControlSection.
struct SelectControlSection {
    static constexpr std::string_view name = "SelectControlSection";
    ControlSection section{};
    bool operator==(const SelectControlSection&) const = default;
};

// Switches the tab as well as the section, so it works from whichever tab is showing.
struct OpenControlSection {
    static constexpr std::string_view name = "OpenControlSection";
    ControlSection section{};
    bool operator==(const OpenControlSection&) const = default;
};

// The handler stores the id as given and normalizes the choice afterwards.
struct SelectControlSystem {
    static constexpr std::string_view name = "SelectControlSystem";
    std::string system_id;
    bool operator==(const SelectControlSystem&) const = default;
};

struct SelectControlMemoryPartition {
    static constexpr std::string_view name = "SelectControlMemoryPartition";
    workspace::MemoryEntryKind kind{};
    bool operator==(const SelectControlMemoryPartition&) const = default;
};

// The path becomes the selected session unchecked, even an empty one, so ClearSelectedSession is
// the way to select nothing.
struct SelectSession {
    static constexpr std::string_view name = "SelectSession";
    std::string path;
    bool operator==(const SelectSession&) const = default;
};

struct ClearSelectedSession {
    static constexpr std::string_view name = "ClearSelectedSession";
    bool operator==(const ClearSelectedSession&) const = default;
};

struct SelectSessionAgentLane {
    static constexpr std::string_view name = "SelectSessionAgentLane";
    std::string lane;
    bool operator==(const SelectSessionAgentLane&) const = default;
};

struct UpdateSessionFilter {
    static constexpr std::string_view name = "UpdateSessionFilter";
    std::string text;
    bool operator==(const UpdateSessionFilter&) const = default;
};

struct ClearSessionFilter {
    static constexpr std::string_view name = "ClearSessionFilter";
    bool operator==(const ClearSessionFilter&) const = default;
};

struct FocusWorkspace {
    static constexpr std::string_view name = "FocusWorkspace";
    std::string path;
    bool operator==(const FocusWorkspace&) const = default;
};

struct ClearWorkspaceFocus {
    static constexpr std::string_view name = "ClearWorkspaceFocus";
    bool operator==(const ClearWorkspaceFocus&) const = default;
};

}  // namespace desktop
