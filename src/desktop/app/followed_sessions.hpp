#pragma once

#include <string>
#include <vector>

namespace desktop {

struct DesktopApp;

// The sessions delivery tracking reads after a reload (the selected, the awaited and the
// running one) that are not among the rows the snapshot previews, each once: a reload
// previews them too, so a prompt sent to a session further down the list is still seen.
std::vector<std::string> followed_sessions(const DesktopApp& app);

}  // namespace desktop
