#include "desktop/control_plane/load_guard.hpp"

namespace desktop::control_plane {
namespace {

// The one lock of the process that serialises snapshot loads.
std::mutex& load_mutex() {
    static std::mutex mutex;
    return mutex;
}

// How many guards the current thread holds.
thread_local int guard_depth = 0;

}  // namespace

SnapshotLoadGuard::SnapshotLoadGuard() {
    if (guard_depth == 0) lock_ = std::unique_lock(load_mutex());
    ++guard_depth;
}

SnapshotLoadGuard::~SnapshotLoadGuard() { --guard_depth; }

bool SnapshotLoadGuard::held_by_this_thread() { return guard_depth > 0; }

}  // namespace desktop::control_plane
