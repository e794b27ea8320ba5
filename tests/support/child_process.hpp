#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace test_support {

// Runs `body` in a forked child process and gives the code it returned, or nullopt
// when it was still running after `limit` (it is then killed). For calls that might
// block forever, and for writers that must be other processes.
std::optional<int> run_in_child(const std::function<int()>& body, std::chrono::milliseconds limit);

// A started child process running `body`; wait() gives its code as run_in_child does.
class Child {
public:
    explicit Child(const std::function<int()>& body);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    std::optional<int> wait(std::chrono::milliseconds limit);

private:
    int pid_ = -1;
};

// Makes a FIFO at `path` (the test fails to set up when it cannot).
void make_fifo(const std::filesystem::path& path);

}  // namespace test_support

namespace test_support {

// The child's answer for a call that must refuse a special file: 0 when it failed
// naming "not a regular file", 1 when it succeeded, 2 for any other failure.
template <class Result>
int refusal_code(const Result& result) {
    if (result) return 1;
    return result.error().display().find("not a regular file") != std::string::npos ? 0 : 2;
}

}  // namespace test_support
