/*
 * Gathers session paths from the selection and the delivery state, then drops the absent, empty,
 * already previewed and repeated ones.
 */
#include "desktop/app/followed_sessions.hpp"

#include <algorithm>
#include <optional>
#include <span>

#include "desktop/app/app_state.hpp"
#include "desktop/model/snapshot.hpp"
#include "desktop/snapshot/session_rows.hpp"

namespace desktop {

std::vector<std::string> followed_sessions(const DesktopApp& app) {
    // Stays empty without a snapshot, so no path is then dropped as previewed.
    std::span<const SessionRow> previewed;
    if (app.snapshot) {
        const auto& rows = app.snapshot->sessions;
        // The minimum is needed because first() must not ask for more rows than exist.
        previewed = std::span(rows).first(std::min(rows.size(), kPreviewSessions));
    }
    std::vector<std::string> out;
    for (const std::optional<std::string>* path : {&app.selected_session, &app.delivery.awaited_session_path(), &app.delivery.running_session()}) {
        if (!*path || (*path)->empty()) continue;
        const std::string& p = **path;
        if (std::ranges::any_of(previewed, [&](const SessionRow& row) { return row.path == p; })) continue;
        if (std::ranges::find(out, p) == out.end()) out.push_back(p);
    }
    return out;
}

}  // namespace desktop
