#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "platform/io_error.hpp"

namespace platform {

// Stack size of the threads the program starts.
inline constexpr std::size_t kDefaultThreadStackSize = 2 * 1024 * 1024;

// A started thread, joined when the object goes away unless detached. A body that ends
// by an exception does not end the process: join() reports the exception's message.
class Thread {
public:
    Thread() = default;
    ~Thread();
    Thread(Thread&&) noexcept;
    Thread& operator=(Thread&&) noexcept;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    static std::expected<Thread, error::IoError> start(std::move_only_function<void()> body,
                                                std::size_t stack_size = kDefaultThreadStackSize);

    bool joinable() const { return state_ != nullptr; }
    // Waits for the body to end. Gives the message of an exception that ended it
    // ("unknown panic payload" when it was not a std::exception).
    std::expected<void, std::string> join();
    // Lets the thread run on by itself.
    void detach();

    struct State;

private:
    std::shared_ptr<State> state_;
};

// Logical processors this process may run on, or 0 when the platform does not know.
std::size_t logical_processors();

}  // namespace platform
