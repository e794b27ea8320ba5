// The transcript of a session as the Chat tab shows it: the snapshot's compact preview at
// once, then the session file read with every turn by a task; both derived from the snapshot,
// the selection and the last read, never copied.

#include "desktop/app/desktop_task.hpp"
#include "desktop/app/transcript_update.hpp"
#include "desktop/model/snapshot.hpp"

namespace desktop {

const SessionConversationPreview* DesktopApp::preview_of(const std::optional<std::string>& path) const {
    if (!path) return nullptr;
    auto cached = snapshot->previews.find(*path);
    return cached == snapshot->previews.end() ? nullptr : &cached->second;
}

std::shared_ptr<const SessionConversationPreview> DesktopApp::shown_transcript() const {
    if (full_transcript && full_transcript->path == selected_session) return full_transcript->preview;
    const SessionConversationPreview* preview = selected_preview();
    if (!preview) return nullptr;
    // Shares ownership of the snapshot, which never changes.
    return std::shared_ptr<const SessionConversationPreview>(snapshot, preview);
}

std::optional<TranscriptFacts> DesktopApp::transcript_facts() const {
    const SessionConversationPreview* preview = selected_preview();
    if (!preview) return std::nullopt;
    if (!transcript_facts_memo || transcript_facts_memo->preview != preview || transcript_facts_memo->snapshot != snapshot) {
        transcript_facts_memo = std::make_shared<const TranscriptFactsMemo>(snapshot, preview, read_transcript_facts(*preview));
    }
    return transcript_facts_memo->facts;
}

std::optional<DesktopTask> take_transcript_task(DesktopApp& app) {
    if (!app.selected_session) {
        app.transcript_source.reset();
        app.full_transcript.reset();
        return std::nullopt;
    }
    if (app.transcript_source && app.transcript_source->path == *app.selected_session) return std::nullopt;
    app.transcript_source = TranscriptSource{*app.selected_session, false, std::nullopt};
    return TranscriptTask{*app.selected_session, ++app.transcript_generation};
}

UpdateResult handle(DesktopApp& app, TranscriptLoaded message) {
    // A read for a session no longer selected, or overtaken by a later one, is dropped; a
    // failed read leaves the preview shown.
    if (message.path != app.selected_session || message.generation != app.transcript_generation) return std::nullopt;
    if (app.transcript_source && app.transcript_source->path == message.path) {
        app.transcript_source->arrived = true;
        app.transcript_source->stamp = message.stamp;
    }
    if (!message.result) return std::nullopt;
    app.full_transcript = FullTranscript{std::move(message.path),
                                         std::make_shared<const SessionConversationPreview>(std::move(*message.result))};
    return std::nullopt;
}

void note_reloaded_transcript_source(DesktopApp& app, const SessionFileFacts& facts) {
    auto& source = app.transcript_source;
    if (!source || source->path != app.selected_session) return;
    const std::optional<SessionFileStamp>* seen = facts.find(source->path);
    if (seen && (!source->arrived || *seen != source->stamp)) source.reset();
}

}  // namespace desktop
