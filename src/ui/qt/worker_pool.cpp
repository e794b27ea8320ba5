/*
 * Runs queued jobs on threads that share one deque and one stop flag under a mutex. Submitting
 * wakes one worker, which takes the oldest job; stopping wakes them all and joins them.
 */
#include "ui/qt/worker_pool.hpp"

#include <QThread>

#include <algorithm>

namespace ui::qt {

std::size_t WorkerPool::default_size() { return std::size_t(std::max(1, QThread::idealThreadCount())); }

std::expected<std::unique_ptr<WorkerPool>, std::string> WorkerPool::create(std::size_t threads, std::size_t stack_bytes) {
    std::unique_ptr<WorkerPool> pool(new WorkerPool());
    const std::size_t count = std::max<std::size_t>(threads, 1);
    for (std::size_t i = 0; i < count; ++i) {
        std::unique_ptr<QThread> thread(QThread::create([p = pool.get()] { p->work(); }));
        thread->setStackSize(unsigned(stack_bytes));
        thread->start();
        // The failed thread is not in threads_ yet, so stop() joins only those before it: if the
        // third of four fails, two are joined and the error says 3 of 4.
        if (!thread->isRunning() && !thread->isFinished()) {
            pool->stop();
            return std::unexpected("could not start worker thread " + std::to_string(i + 1) + " of " +
                                   std::to_string(count));
        }
        pool->threads_.push_back(std::move(thread));
    }
    return pool;
}

WorkerPool::~WorkerPool() { stop(); }

void WorkerPool::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    // The flag was set under the mutex, so no worker can miss this wake-up between its check and
    // its sleep.
    wake_.notify_all();
    for (auto& thread : threads_) {
        thread->wait();
    }
    threads_.clear();
}

void WorkerPool::submit(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            return;
        }
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void WorkerPool::work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            if (stopping_) {
                return;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Run outside the lock, so other workers can take jobs meanwhile and a job may itself call
        // submit.
        job();
    }
}

}  // namespace ui::qt
