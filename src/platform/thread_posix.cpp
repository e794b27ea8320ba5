#include <pthread.h>

#include <exception>
#include <thread>

#include "platform/thread.hpp"

namespace platform {

struct Thread::State {
    std::move_only_function<void()> body;
    pthread_t handle{};
    std::string panic;
    bool panicked = false;
};

namespace {

void* trampoline(void* arg) {
    // Owns one reference to the state for the thread's lifetime.
    std::unique_ptr<std::shared_ptr<Thread::State>> keep(static_cast<std::shared_ptr<Thread::State>*>(arg));
    auto& state = **keep;
    try {
        state.body();
    } catch (const std::exception& e) {
        state.panicked = true;
        state.panic = e.what();
    } catch (...) {
        state.panicked = true;
        state.panic = "unknown panic payload";
    }
    state.body = nullptr;
    return nullptr;
}

}  // namespace

std::expected<Thread, IoError> Thread::start(std::move_only_function<void()> body, std::size_t stack_size) {
    auto state = std::make_shared<State>();
    state->body = std::move(body);
    pthread_attr_t attr;
    if (int rc = pthread_attr_init(&attr); rc != 0) return std::unexpected(IoError::from_code(rc));
    pthread_attr_setstacksize(&attr, stack_size);
    auto* arg = new std::shared_ptr<State>(state);
    const int rc = pthread_create(&state->handle, &attr, trampoline, arg);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete arg;
        return std::unexpected(IoError::from_code(rc));
    }
    Thread t;
    t.state_ = std::move(state);
    return t;
}

std::expected<void, std::string> Thread::join() {
    if (!state_) return {};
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

std::size_t logical_processors() { return std::thread::hardware_concurrency(); }

}  // namespace platform
