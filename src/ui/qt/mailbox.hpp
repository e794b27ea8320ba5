#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace ui::qt {

// The queue between any thread and the main loop. `post` appends a message and, when the queue
// was empty since the last `take`, calls `wake` (which schedules a call of `take` on the main
// thread). After `close` every post is refused and what was queued is dropped. Thread-safe.
template <class M>
class Mailbox {
public:
    explicit Mailbox(std::function<void()> wake) : wake_(std::move(wake)) {}

    // False when the mailbox is closed: the message is dropped.
    bool post(M message) {
        std::lock_guard lock(mutex_);
        if (closed_) {
            return false;
        }
        queue_.push_back(std::move(message));
        if (!wake_pending_) {
            wake_pending_ = true;
            wake_();  // under the lock, so it never runs after close returned
        }
        return true;
    }

    // Everything queued, in arrival order.
    std::deque<M> take() {
        std::lock_guard lock(mutex_);
        wake_pending_ = false;
        return std::exchange(queue_, {});
    }

    void close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
        queue_.clear();
    }

private:
    std::mutex mutex_;
    std::function<void()> wake_;
    std::deque<M> queue_;
    bool wake_pending_ = false;
    bool closed_ = false;
};

// A handle through which any thread (a finished task, a watcher, a reader of an agent's output)
// posts a message to the application's loop. Copies share one mailbox. Once the runner has shut
// down, posts are dropped and `post` returns false. Thread-safe.
template <class M>
class Poster {
public:
    Poster() = default;
    explicit Poster(std::shared_ptr<Mailbox<M>> mailbox) : mailbox_(std::move(mailbox)) {}

    bool post(M message) const { return mailbox_ != nullptr && mailbox_->post(std::move(message)); }

private:
    std::shared_ptr<Mailbox<M>> mailbox_;
};

}  // namespace ui::qt
