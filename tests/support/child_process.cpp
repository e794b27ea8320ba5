/*
 * Runs a function in a forked process under a time limit, so that a call that blocks cannot hang
 * the test. The constructor forks, wait() polls for the exit, and the destructor kills a child
 * that was not waited for.
 */
#include "support/child_process.hpp"

#include <csignal>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace test_support {

Child::Child(const std::function<int()>& body) {
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // 125 is what the parent sees when body throws.
        int code = 125;
        try {
            code = body();
        } catch (...) {
        }
        ::_exit(code);
    }
}

Child::~Child() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

std::optional<int> Child::wait(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            // The child is reaped and its number may be reused, so the destructor must not signal
            // it.
            pid_ = -1;
            if (WIFEXITED(status)) return WEXITSTATUS(status);
            // Death by signal 9 gives 137.
            return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        }
        if (std::chrono::steady_clock::now() >= end) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::optional<int> run_in_child(const std::function<int()>& body, std::chrono::milliseconds limit) {
    Child child(body);
    return child.wait(limit);
}

void make_fifo(const std::filesystem::path& path) {
    if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed: " + path.string());
}

}  // namespace test_support
