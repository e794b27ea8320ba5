// The parts of Thread that are the same on every OS.
#include "platform/thread.hpp"

namespace platform {

Thread::~Thread() {
    if (state_) (void)join();
}

Thread::Thread(Thread&& other) noexcept : state_(std::move(other.state_)) {}

Thread& Thread::operator=(Thread&& other) noexcept {
    if (this != &other) {
        if (state_) (void)join();
        state_ = std::move(other.state_);
    }
    return *this;
}

}  // namespace platform
