#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace platform {

// A channel that carries at most one value from one thread to another. The receiver
// learns when the sender went away without sending; a sender learns when nobody waits.
template <class T>
class OneShot {
    struct Shared {
        std::mutex mutex;
        std::condition_variable ready;
        std::optional<T> value;
        bool sender_gone = false;
        bool receiver_gone = false;
    };

public:
    class Sender {
    public:
        explicit Sender(std::shared_ptr<Shared> s) : shared_(std::move(s)) {}
        Sender(Sender&&) noexcept = default;
        // The sender replaced here closes its channel first, so its receiver wakes.
        Sender& operator=(Sender&& other) noexcept {
            if (this != &other) {
                close();
                shared_ = std::move(other.shared_);
            }
            return *this;
        }
        ~Sender() { close(); }
        // False when the receiver is gone (the value is dropped).
        bool send(T value) {
            if (!shared_) return false;
            std::unique_lock lock(shared_->mutex);
            const bool delivered = !shared_->receiver_gone;
            if (delivered) shared_->value.emplace(std::move(value));
            shared_->sender_gone = true;
            lock.unlock();
            shared_->ready.notify_all();
            shared_.reset();
            return delivered;
        }

    private:
        void close() {
            if (!shared_) return;
            {
                std::lock_guard lock(shared_->mutex);
                shared_->sender_gone = true;
            }
            shared_->ready.notify_all();
            shared_.reset();
        }
        std::shared_ptr<Shared> shared_;
    };

    class Receiver {
    public:
        explicit Receiver(std::shared_ptr<Shared> s) : shared_(std::move(s)) {}
        Receiver(Receiver&&) noexcept = default;
        Receiver& operator=(Receiver&& other) noexcept {
            if (this != &other) {
                leave();
                shared_ = std::move(other.shared_);
            }
            return *this;
        }
        ~Receiver() { leave(); }
        // Waits for the value; nullopt when the sender went away without one.
        std::optional<T> receive() {
            std::unique_lock lock(shared_->mutex);
            shared_->ready.wait(lock, [&] { return shared_->value.has_value() || shared_->sender_gone; });
            return std::exchange(shared_->value, std::nullopt);
        }

    private:
        void leave() {
            if (!shared_) return;
            std::lock_guard lock(shared_->mutex);
            shared_->receiver_gone = true;
        }
        std::shared_ptr<Shared> shared_;
    };

    static std::pair<Sender, Receiver> make() {
        auto shared = std::make_shared<Shared>();
        return {Sender(shared), Receiver(shared)};
    }
};

}  // namespace platform
