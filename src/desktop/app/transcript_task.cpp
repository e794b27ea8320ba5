// The every-turn read of the selected session.

#include <fmt/format.h>

#include "desktop/app/desktop_task.hpp"
#include "desktop/app/session_file_stamp.hpp"
#include "desktop/snapshot/conversation_preview.hpp"
#include "platform/environment.hpp"

namespace desktop {

DesktopMessage run_task(const TranscriptTask& task, Services&) {
    // Looked at before the read, so a change made during the read shows as a change later.
    auto stamp = session_file_stamp(task.path);
    return TranscriptLoaded{task.path, task.generation, stamp,
                            load_conversation_preview(platform::path_from_utf8(task.path), false)};
}

void write_debug(std::string& out, const SessionConversationPreview& value) {
    out += fmt::format("SessionConversationPreview {{ turns: {} }}", value.turns.size());
}

}  // namespace desktop
