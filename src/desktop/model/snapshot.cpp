/*
 * Finds a session row by exact path with a linear scan; the pointer holds only while the
 * snapshot's sessions stay unchanged.
 */
#include "desktop/model/snapshot.hpp"

#include <algorithm>

namespace desktop {

const SessionRow* find_session_row(const DesktopSnapshot& snapshot, std::string_view path) {
    auto it = std::ranges::find(snapshot.sessions, path, &SessionRow::path);
    return it == snapshot.sessions.end() ? nullptr : &*it;
}

}  // namespace desktop
