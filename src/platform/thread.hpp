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

// Logical processors this process may run on; at least 1.
std::size_t logical_processors();

// The system queries behind logical_processors(), asked in turn; each gives 0 when it
// cannot tell. A test puts its own in place of one of them.
struct ProcessorQueries {
    std::size_t (*first)();
    std::size_t (*fallback)();
};
ProcessorQueries system_processor_queries();
// The first non-zero answer of `queries`, or 1 when neither tells.
std::size_t logical_processors(const ProcessorQueries& queries);

}  // namespace platform
