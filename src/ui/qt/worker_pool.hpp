#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QThread;

namespace ui::qt {

// A fixed pool of worker threads running jobs in submission order. A job blocks its worker
// while it runs. Destruction drops jobs not yet started and joins the workers (so it waits for
// jobs that are running). `submit` is thread-safe.
class WorkerPool {
public:
    static constexpr std::size_t DEFAULT_STACK_BYTES = 2u << 20;

    // One worker per logical processor as the system reports it, at least one.
    static std::size_t default_size();

    // Fails when a worker thread cannot be started; no thread is left running then.
    static std::expected<std::unique_ptr<WorkerPool>, std::string> create(std::size_t threads,
                                                                          std::size_t stack_bytes = DEFAULT_STACK_BYTES);

    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void submit(std::function<void()> job);
    std::size_t size() const { return threads_.size(); }

private:
    WorkerPool() = default;
    void work();
    void stop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::unique_ptr<QThread>> threads_;
};

}  // namespace ui::qt
