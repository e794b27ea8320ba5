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

std::size_t logical_processors(const ProcessorQueries& queries) {
    if (const auto n = queries.first(); n > 0) return n;
    if (const auto n = queries.fallback(); n > 0) return n;
    return 1;
}

std::size_t logical_processors() { return logical_processors(system_processor_queries()); }

}  // namespace platform
