#pragma once

#include "desktop/app/update_result.hpp"

// The every-turn read of the selected session's transcript.

namespace desktop {

UpdateResult handle(DesktopApp& app, TranscriptLoaded message);

// After a reload: when the selected session's file, as the reload saw it, differs from the file
// its every-turn read was asked for (or read), that read is forgotten so the loop asks again.
// A file the reload did not look at changes nothing.
void note_reloaded_transcript_source(DesktopApp& app, const SessionFileFacts& facts);

}  // namespace desktop
