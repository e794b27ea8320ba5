#pragma once

// The part of a thread's start routine that is the same on every OS.

#include <exception>
#include <memory>

namespace platform::detail {

// Runs the body of a started thread. `arg` is the reference to the thread's state
// that the starting thread handed over; it is held until the body ends. A failure is
// kept as the panic text for `join`.
template <class State>
void run_thread_body(void* arg) {
    std::unique_ptr<std::shared_ptr<State>> keep(static_cast<std::shared_ptr<State>*>(arg));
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
}

}  // namespace platform::detail
