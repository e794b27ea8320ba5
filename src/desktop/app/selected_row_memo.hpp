#pragma once

// The selected session's row, looked up once per snapshot and selection rather than by a walk
// through every row on each view pass. Main thread only.

#include <memory>
#include <string>

#include "desktop/model/snapshot.hpp"

namespace desktop {

struct SelectedRowMemo {
    std::shared_ptr<const DesktopSnapshot> snapshot;  // held: its address is part of the key
    std::string path;
    const SessionRow* row = nullptr;
};

}  // namespace desktop
