// The every-turn read of the selected session and its result.

#include <fmt/format.h>

#include "desktop/app/desktop_task.hpp"
#include "desktop/app/transcript_update.hpp"
#include "desktop/snapshot/conversation_preview.hpp"
#include "platform/environment.hpp"

namespace desktop {

std::optional<DesktopTask> take_transcript_task(DesktopApp& app) {
    if (!app.transcript_read) return std::nullopt;
    TranscriptRead read = std::move(*app.transcript_read);
    app.transcript_read.reset();
    return TranscriptTask{std::move(read.path), read.generation};
}

DesktopMessage run_task(const TranscriptTask& task, Services&) {
    return TranscriptLoaded{task.path, task.generation,
                            load_conversation_preview(platform::path_from_utf8(task.path), false)};
}

UpdateResult handle(DesktopApp& app, TranscriptLoaded message) {
    // A read for a session no longer selected, or overtaken by a later one, is dropped; a
    // failed read leaves the preview shown.
    if (message.path != app.selected_session || message.generation != app.transcript_generation) return std::nullopt;
    if (!message.result) return std::nullopt;
    app.full_transcript = FullTranscript{std::move(message.path), std::move(*message.result)};
    return std::nullopt;
}

void write_debug(std::string& out, const SessionConversationPreview& value) {
    out += fmt::format("SessionConversationPreview {{ turns: {} }}", value.turns.size());
}

}  // namespace desktop
