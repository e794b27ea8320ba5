/*
 * Runs threads on pthreads with a state object shared by the Thread and the running body. start
 * hands the new thread its own reference, so the state outlives a detach, and join waits before it
 * reads the panic text. Two processor counts are also supplied here for logical_processors.
 */
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include "platform/thread.hpp"
#include "platform/thread_internal.hpp"

namespace platform {

struct Thread::State {
    std::move_only_function<void()> body;
    pthread_t handle{};
    std::string panic;
    bool panicked = false;
};

namespace {

void* trampoline(void* arg) {
    detail::run_thread_body<Thread::State>(arg);
    return nullptr;
}

}  // namespace

std::expected<Thread, error::IoError> Thread::start(std::move_only_function<void()> body, std::size_t stack_size) {
    auto state = std::make_shared<State>();
    state->body = std::move(body);
    pthread_attr_t attr;
    if (int rc = pthread_attr_init(&attr); rc != 0) return std::unexpected(io_error_from_code(rc));
    pthread_attr_setstacksize(&attr, stack_size);
    // The new thread takes over this heap-held reference and frees it in run_thread_body; if no
    // thread starts, it is deleted here.
    auto* arg = new std::shared_ptr<State>(state);
    const int rc = pthread_create(&state->handle, &attr, trampoline, arg);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete arg;
        return std::unexpected(io_error_from_code(rc));
    }
    Thread t;
    t.state_ = std::move(state);
    return t;
}

std::expected<void, std::string> Thread::join() {
    if (!state_) return {};
    // Emptying state_ first makes a second join, or the destructor, find nothing to wait for.
    auto state = std::move(state_);
    pthread_join(state->handle, nullptr);
    if (state->panicked) return std::unexpected(state->panic);
    return {};
}

void Thread::detach() {
    if (!state_) return;
    pthread_detach(state_->handle);
    state_.reset();
}

namespace {

// The processors this process may run on, which taskset or a container can narrow.
std::size_t affinity_count() {
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<std::size_t>(CPU_COUNT(&set));
#endif
    // 0 sends logical_processors on to online_count.
    return 0;
}

std::size_t online_count() {
    const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

}  // namespace

ProcessorQueries system_processor_queries() { return {&affinity_count, &online_count}; }

}  // namespace platform
