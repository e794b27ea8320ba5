#pragma once

// Snapshot loads write the control-plane files without file locks, so two loads in one
// process must never overlap. Every load holds a SnapshotLoadGuard for its whole length;
// a second thread that takes one waits until the first is released. A thread may take
// guards inside its own (the control-plane build takes one itself), which costs nothing.

#include <mutex>

namespace desktop::control_plane {

class SnapshotLoadGuard {
public:
    SnapshotLoadGuard();
    ~SnapshotLoadGuard();
    SnapshotLoadGuard(const SnapshotLoadGuard&) = delete;
    SnapshotLoadGuard& operator=(const SnapshotLoadGuard&) = delete;

    // Whether the calling thread holds a guard now.
    static bool held_by_this_thread();

private:
    std::unique_lock<std::mutex> lock_;  // owns the mutex only in the outermost guard
};

}  // namespace desktop::control_plane
