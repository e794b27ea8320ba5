// The transcript of a session as the Chat tab shows it: the snapshot's compact preview at
// once, and the session file read with every turn by a task when the selection or the file
// changes.

#include "desktop/app/app_state.hpp"
#include "desktop/app/session_file_stamp.hpp"
#include "desktop/model/snapshot.hpp"

namespace desktop {

std::optional<SessionConversationPreview> DesktopApp::build_transcript(const std::optional<std::string>& path) const {
    if (!path) return std::nullopt;
    auto cached = snapshot->previews.find(*path);
    if (cached == snapshot->previews.end()) return std::nullopt;
    return cached->second;
}

void DesktopApp::refresh_transcript() {
    transcript = build_transcript(selected_session);
    transcript_facts = transcript ? read_transcript_facts(*transcript) : TranscriptFacts{};
    if (!selected_session) {
        transcript_read.reset();
        transcript_source.reset();
        full_transcript.reset();
        return;
    }
    auto stamp = session_file_stamp(*selected_session);
    if (transcript_source && transcript_source->first == *selected_session && transcript_source->second == stamp) return;
    transcript_source = std::pair{*selected_session, std::move(stamp)};
    transcript_read = TranscriptRead{*selected_session, ++transcript_generation};
}

const SessionConversationPreview* DesktopApp::shown_transcript() const {
    if (full_transcript && full_transcript->path == selected_session) return &full_transcript->preview;
    return transcript ? &*transcript : nullptr;
}

}  // namespace desktop
