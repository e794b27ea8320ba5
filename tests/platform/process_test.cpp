/*
 * Runs real child processes to check argument passing, captured output, time limits, input pipes
 * and clean-up. Most cases go through run_captured, which feeds the input, drains both output
 * streams and waits for the exit under a time limit. The others spawn a Process and drive its
 * pipes by hand, where the order of write, close, read and wait is up to the caller. Upper bounds
 * on elapsed time catch calls that return the right result too late.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/process.hpp"
#include "support/temp_dir.hpp"

// The cases drive POSIX tools (sh, cat, printf).
#ifndef _WIN32

namespace {

using namespace std::chrono_literals;
using platform::ProcessSpec;
using platform::Stdio;

// The script travels as one argument after -c, so redirections, `exec` and `&` are handled by the
// shell.
ProcessSpec shell(std::string script) { return platform::command("/bin/sh", {"-c", std::move(script)}); }

TEST(Process, CapturesBothStreamsAndTheExitCode) {
    auto run = platform::run_captured(shell("printf out; printf err >&2; exit 3"), {}, 5s);
    ASSERT_TRUE(run) << run.error().message();
    EXPECT_EQ(run->stdout_bytes, "out");
    EXPECT_EQ(run->stderr_bytes, "err");
    ASSERT_TRUE(run->status);
    EXPECT_EQ(run->status->code, 3);
    EXPECT_FALSE(run->timed_out);
}

TEST(Process, ArgumentsTravelUnsplitAndUnexpanded) {
    // printf repeats its format for the arguments left over, so the brackets show where each
    // argument begins and ends. A shell in between would have expanded $HOME and the asterisk.
    auto run = platform::run_captured(platform::command("printf", {"[%s]", "a b", "$HOME", "*"}), {}, 5s);
    ASSERT_TRUE(run) << run.error().message();
    EXPECT_EQ(run->stdout_bytes, "[a b][$HOME][*]");
}

TEST(Process, OutputLargerThanAPipeBufferIsReadWhileTheChildRuns) {
    // 1 MiB cannot sit in a pipe: waiting first and reading later would hang.
    auto run = platform::run_captured(shell("head -c 1048576 /dev/zero; head -c 300000 /dev/zero >&2"), {}, 5s);
    ASSERT_TRUE(run) << run.error().message();
    EXPECT_EQ(run->stdout_bytes.size(), 1048576u);
    EXPECT_EQ(run->stderr_bytes.size(), 300000u);
    EXPECT_TRUE(run->status && run->status->success());
}

TEST(Process, OnlyTheKeptPartOfALongOutputIsHeld) {
    // The limit of 1000 bytes counts per stream: stdout is cut, while the 4 bytes on stderr arrive
    // complete.
    auto run = platform::run_captured(shell("head -c 4194304 /dev/zero; printf tail >&2"), {}, 5s, 1000);
    ASSERT_TRUE(run);
    ASSERT_TRUE(run->status);
    EXPECT_TRUE(run->status->success());  // the rest was read, so the child was never stuck
    EXPECT_EQ(run->stdout_bytes.size(), 1000u);
    EXPECT_EQ(run->stderr_bytes, "tail");
    EXPECT_TRUE(run->truncated);
}

TEST(Process, InputIsWrittenThenClosed) {
    ProcessSpec spec = platform::command("cat");
    spec.stdin_mode = Stdio::Pipe;
    // cat writes while it reads, and 200'000 bytes exceed the usual 64 KiB pipe. Writing all input
    // before reading would block both sides, and without the close at the end cat would wait for
    // more until the time limit.
    const std::string input(200000, 'x');
    auto run = platform::run_captured(spec, input, 5s);
    ASSERT_TRUE(run) << run.error().message();
    EXPECT_EQ(run->stdout_bytes, input);
}

TEST(Process, AHungChildIsKilledAtTheLimit) {
    const auto start = std::chrono::steady_clock::now();
    // `exec` turns the shell into the sleep, so the kill hits the process that holds the pipes.
    // Output from before the kill is kept, but there is no exit status.
    auto run = platform::run_captured(shell("printf partial; exec sleep 30"), {}, 300ms);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(run) << run.error().message();
    EXPECT_TRUE(run->timed_out);
    EXPECT_FALSE(run->status);
    EXPECT_EQ(run->stdout_bytes, "partial");
    EXPECT_LT(took, 3s);
}

TEST(Process, AGrandchildHoldingThePipeDoesNotHoldTheCall) {
    const auto start = std::chrono::steady_clock::now();
    // The background sleep inherits stdout and keeps it open for 3 s after the shell has exited.
    // Waiting for the end of the stream would therefore take the full 3 s.
    auto run = platform::run_captured(shell("sleep 3 & printf done"), {}, 5s);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(run) << run.error().message();
    EXPECT_FALSE(run->timed_out);
    EXPECT_EQ(run->stdout_bytes, "done");
    EXPECT_LT(took, 3s);
}

TEST(Process, AMissingProgramFailsToStart) {
    auto run = platform::run_captured(platform::command("/no/such/program-kivo"), {}, 5s);
    ASSERT_FALSE(run);
    // A failed start is an error of the call itself, not a run with an exit code.
    EXPECT_TRUE(run.error().is_not_found());
}

TEST(Process, EnvironmentChangesAndWorkingDirectoryReachTheChild) {
    test_support::TempDir dir;
    // The variable must exist in the parent, or its removal for the child could not be seen.
    test_support::ScopedEnv removed("KIVO_PROCESS_TEST_GONE", "present");
    // `${NAME-unset}` without a colon prints "unset" only if the variable is not set; an empty
    // value would print nothing. That separates removal from emptying.
    ProcessSpec spec = shell("printf '%s|%s|' \"$KIVO_PROCESS_TEST_SET\" \"${KIVO_PROCESS_TEST_GONE-unset}\"; pwd");
    spec.env = {{"KIVO_PROCESS_TEST_SET", "v1"}, {"KIVO_PROCESS_TEST_GONE", std::nullopt}};
    spec.cwd = dir.path();
    auto run = platform::run_captured(spec, {}, 5s);
    ASSERT_TRUE(run) << run.error().message();
    // pwd may print the physical directory, so the expected path has its links resolved too.
    EXPECT_EQ(run->stdout_bytes, "v1|unset|" + std::filesystem::canonical(dir.path()).string() + "\n");
}

TEST(Process, PipesCanBeDrivenByHandLineByLine) {
    ProcessSpec spec = platform::command("cat");
    spec.stdin_mode = Stdio::Pipe;
    spec.stderr_mode = Stdio::Null;
    auto child = platform::Process::spawn(spec);
    ASSERT_TRUE(child) << child.error().message();
    auto in = child->take_stdin();
    auto out = child->take_stdout();
    // Taking the pipe moves it out of the child object; a second take gives a closed handle.
    EXPECT_FALSE(child->take_stdout().is_open());
    ASSERT_TRUE(in.write_all("{\"id\":1}\n"));
    char buffer[64];
    auto n = out.read(buffer, sizeof buffer);
    ASSERT_TRUE(n);
    EXPECT_EQ(std::string_view(buffer, *n), "{\"id\":1}\n");
    // cat ends only when its input ends. Reading to the end before this close would leave both
    // processes waiting for each other.
    in.close();
    auto rest = out.read_to_end();
    ASSERT_TRUE(rest);
    EXPECT_EQ(*rest, "");
    auto status = child->wait();
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->success());
}

TEST(Process, WritingToAChildThatClosedItsInputIsAnErrorNotASignal) {
    // The shell closes its input but stays alive for a while. With no reader left, the write
    // fails; by default POSIX would also raise SIGPIPE, which would end the test program.
    ProcessSpec spec = shell("exec 0<&-; sleep 0.2");
    spec.stdin_mode = Stdio::Pipe;
    auto child = platform::Process::spawn(spec);
    ASSERT_TRUE(child);
    auto in = child->take_stdin();
    std::this_thread::sleep_for(50ms);
    const std::string big(1 << 20, 'x');
    auto wrote = in.write_all(big);
    EXPECT_FALSE(wrote);
    EXPECT_TRUE(child->wait());
}

TEST(Process, DroppingARunningChildEndsIt) {
    std::uint64_t pid = 0;
    {
        auto child = platform::Process::spawn(shell("exec sleep 30"));
        ASSERT_TRUE(child);
        pid = child->id();
        auto early = child->try_wait();
        ASSERT_TRUE(early);
        EXPECT_FALSE(*early);
    }
    // The child was reaped: its pid no longer names a process of ours.
    auto probe = platform::run_captured(shell("kill -0 " + std::to_string(pid) + " 2>/dev/null && echo alive"), {}, 5s);
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->stdout_bytes, "");
}

}  // namespace

namespace {

TEST(Process, InputToAChildThatNeverReadsItEndsAsAnExitNotASignal) {
    platform::ProcessSpec spec = shell("exec 0<&-; exit 4");
    spec.stdin_mode = platform::Stdio::Pipe;
    // Unlike write_all on a pipe, run_captured does not treat unread input as a failure; the
    // caller still gets the child's exit code.
    auto run = platform::run_captured(spec, std::string(1 << 20, 'x'), std::chrono::seconds(5));
    ASSERT_TRUE(run) << run.error().message();
    ASSERT_TRUE(run->status);
    EXPECT_EQ(run->status->code, 4);
}

}  // namespace

#endif  // _WIN32
