// The transcript of a session as the Chat tab shows it.

#include "desktop/app/app_state.hpp"
#include "desktop/model/snapshot.hpp"

namespace desktop {

std::optional<SessionConversationPreview> DesktopApp::build_transcript(const std::optional<std::string>& path) const {
    if (!path) return std::nullopt;
    auto cached = snapshot->previews.find(*path);
    if (cached == snapshot->previews.end()) return std::nullopt;
    return cached->second;
}

}  // namespace desktop
