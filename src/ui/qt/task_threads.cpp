/*
 * Runs each job on a QThread of its own, and keeps the thread object under the mutex until a later
 * `start` or the destructor has waited for it.
 */
#include "ui/qt/task_threads.hpp"

#include <QThread>

#include <algorithm>

#include "ui/qt/worker_pool.hpp"

namespace ui::qt {

TaskThreads::~TaskThreads() {
    std::vector<std::unique_ptr<QThread>> threads;
    {
        std::lock_guard lock(mutex_);
        threads.swap(threads_);
    }
    // Waits without holding the lock, so a job calling `count` can still finish.
    for (auto& thread : threads) {
        thread->wait();
    }
}

std::expected<void, std::string> TaskThreads::start(std::function<void()> job) {
    std::unique_ptr<QThread> thread(QThread::create(std::move(job)));
    thread->setStackSize(unsigned(WorkerPool::DEFAULT_STACK_BYTES));
    std::lock_guard lock(mutex_);
    // `wait` makes sure the thread has truly ended before its QThread is destroyed.
    std::erase_if(threads_, [](const std::unique_ptr<QThread>& t) { return t->isFinished() && t->wait(); });
    thread->start();
    if (!thread->isRunning() && !thread->isFinished()) {
        return std::unexpected(std::string("could not start a task thread"));
    }
    threads_.push_back(std::move(thread));
    return {};
}

std::size_t TaskThreads::count() const {
    std::lock_guard lock(mutex_);
    return threads_.size();
}

}  // namespace ui::qt
