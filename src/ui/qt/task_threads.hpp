#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QThread;

namespace ui::qt {

// One thread per job, for jobs that may wait without limit (a child process) and so must not
// hold a worker of the pool. Finished threads are reclaimed when the next job starts;
// destruction waits for every job still running. `start` is thread-safe.
class TaskThreads {
public:
    TaskThreads() = default;
    ~TaskThreads();
    TaskThreads(const TaskThreads&) = delete;
    TaskThreads& operator=(const TaskThreads&) = delete;

    // Fails when the thread cannot be started; the job does not run then.
    std::expected<void, std::string> start(std::function<void()> job);
    // Threads started and not yet reclaimed (running, or finished since the last start).
    std::size_t count() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<QThread>> threads_;
};

}  // namespace ui::qt
