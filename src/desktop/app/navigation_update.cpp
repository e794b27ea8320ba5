/*
 * Applies navigation and selection messages by writing straight to the app state, with nothing
 * further to run. Handlers that change the selected session end in selection_epilogue, after the
 * new selection is in place, so that the session name is synced against it. Session filter and
 * workspace focus live in the drafts, and the agent and channel pickers work on lists from the
 * current snapshot.
 */
#include "desktop/app/navigation_update.hpp"

#include "desktop/model/snapshot.hpp"

namespace desktop {

void selection_epilogue(DesktopApp& app, bool selection_cleared) {
    app.session_selection_cleared = selection_cleared;
    app.sync_session_name();
}

UpdateResult handle(DesktopApp& app, ToggleSidebar) {
    app.sidebar_collapsed = !app.sidebar_collapsed;
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, ToggleChatInspector) {
    app.inspector_collapsed = !app.inspector_collapsed;
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, SelectTab message) {
    app.selected_tab = message.tab;
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, SelectControlSection message) {
    app.control_section = message.section;
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, OpenControlSection message) {
    app.selected_tab = Tab::Automations;
    app.control_section = message.section;
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, SelectControlSystem message) {
    app.selected_control_system = std::move(message.system_id);
    // Takes no argument, so the id has to be stored before this call.
    app.normalize_control_system();
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, SelectControlMemoryPartition message) {
    app.memory_partition = message.kind;
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, SelectSession message) {
    app.selected_session = std::move(message.path);
    selection_epilogue(app, false);
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, ClearSelectedSession) {
    app.selected_session.reset();
    // Records that the selection was emptied on purpose; selecting a session or a lane, or
    // dispatching a prompt, sets the flag back to false.
    selection_epilogue(app, true);
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, SelectSessionAgentLane message) {
    app.drafts.selected_agent_lane = std::move(message.lane);
    // Whatever the lookup returns replaces the current selection, so choosing a lane may move the
    // user to another session.
    app.selected_session = app.select_session_agent_lane(app.drafts.selected_agent_lane);
    selection_epilogue(app, false);
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, UpdateSessionFilter message) {
    app.drafts.session_filter = std::move(message.text);
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, ClearSessionFilter) {
    app.drafts.session_filter.clear();
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, FocusWorkspace message) {
    app.drafts.workspace_focus = std::move(message.path);
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, ClearWorkspaceFocus) {
    app.drafts.workspace_focus.clear();
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, SelectAgentProfile message) {
    // The snapshot pointer is read without a check, so a snapshot has to be in place before this
    // message is handled.
    DesktopApp::select_agent_profile(app.drafts, app.snapshot->context.agent_profiles, message.profile_id);
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, SelectChannelBinding message) {
    DesktopApp::select_channel_binding(app.drafts, app.snapshot->context.channel_bindings, message.binding_id);
    return std::nullopt;
}

}  // namespace desktop
