#include <windows.h>
#include <process.h>

#include <algorithm>
#include <climits>

#include "platform/thread.hpp"
#include "platform/thread_internal.hpp"

namespace platform {

struct Thread::State {
    std::move_only_function<void()> body;
    HANDLE handle = nullptr;
    std::string panic;
    bool panicked = false;
};

namespace {

unsigned __stdcall trampoline(void* arg) {
    detail::run_thread_body<Thread::State>(arg);
    return 0;
}

}  // namespace

std::expected<Thread, error::IoError> Thread::start(std::move_only_function<void()> body, std::size_t stack_size) {
    auto state = std::make_shared<State>();
    state->body = std::move(body);
    // _beginthreadex (not CreateThread) so the C runtime sets the thread up. The size is
    // the stack's reservation, as on POSIX; 32 bits are plenty for a stack.
    const auto size = static_cast<unsigned>(std::min<std::size_t>(stack_size, UINT_MAX));
    auto* arg = new std::shared_ptr<State>(state);
    ::SetLastError(ERROR_SUCCESS);
    const auto handle = ::_beginthreadex(nullptr, size, trampoline, arg, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (handle == 0) {
        // CreateThread's failure, or none when the C runtime ran out of memory first.
        const DWORD error = ::GetLastError() != ERROR_SUCCESS ? ::GetLastError() : ERROR_NOT_ENOUGH_MEMORY;
        delete arg;
        return std::unexpected(io_error_from_code(static_cast<int>(error)));
    }
    state->handle = reinterpret_cast<HANDLE>(handle);
    Thread t;
    t.state_ = std::move(state);
    return t;
}

std::expected<void, std::string> Thread::join() {
    if (!state_) return {};
    auto state = std::move(state_);
    // A thread waiting for itself would wait forever (pthread_join refuses that case).
    if (::GetThreadId(state->handle) == ::GetCurrentThreadId()) {
        ::CloseHandle(state->handle);
        return {};
    }
    ::WaitForSingleObject(state->handle, INFINITE);
    ::CloseHandle(state->handle);
    if (state->panicked) return std::unexpected(state->panic);
    return {};
}

void Thread::detach() {
    if (!state_) return;
    ::CloseHandle(state_->handle);
    state_.reset();
}

namespace {

std::size_t active_count() { return ::GetActiveProcessorCount(ALL_PROCESSOR_GROUPS); }

// The processors of this process's group; asked when the count of all groups is 0.
std::size_t system_info_count() {
    SYSTEM_INFO info{};
    ::GetSystemInfo(&info);
    return info.dwNumberOfProcessors;
}

}  // namespace

ProcessorQueries system_processor_queries() { return {&active_count, &system_info_count}; }

}  // namespace platform
