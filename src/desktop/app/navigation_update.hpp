#pragma once

#include "desktop/app/update_result.hpp"

// Navigation and selection: the rail, the top bar, the sidebar, the sessions page and the
// editor pickers. None of them starts a task.

namespace desktop {

UpdateResult handle(DesktopApp& app, ToggleSidebar message);
UpdateResult handle(DesktopApp& app, ToggleChatInspector message);
UpdateResult handle(DesktopApp& app, SelectTab message);
UpdateResult handle(DesktopApp& app, SelectControlSection message);
UpdateResult handle(DesktopApp& app, OpenControlSection message);
UpdateResult handle(DesktopApp& app, SelectControlSystem message);
UpdateResult handle(DesktopApp& app, SelectControlMemoryPartition message);
UpdateResult handle(DesktopApp& app, SelectSession message);
UpdateResult handle(DesktopApp& app, ClearSelectedSession message);
UpdateResult handle(DesktopApp& app, SelectSessionAgentLane message);
UpdateResult handle(DesktopApp& app, UpdateSessionFilter message);
UpdateResult handle(DesktopApp& app, ClearSessionFilter message);
UpdateResult handle(DesktopApp& app, FocusWorkspace message);
UpdateResult handle(DesktopApp& app, ClearWorkspaceFocus message);
UpdateResult handle(DesktopApp& app, SelectAgentProfile message);
UpdateResult handle(DesktopApp& app, SelectChannelBinding message);

// After every change of the selection: the transcript, the given cleared flag, the name draft.
void selection_epilogue(DesktopApp& app, bool selection_cleared);

}  // namespace desktop
