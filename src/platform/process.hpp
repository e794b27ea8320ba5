#pragma once

// Child processes with piped standard streams. Arguments always travel as a list and
// never through a shell.

#include <chrono>
#include <cstdint>
#include <expected>
#include <algorithm>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "error/io_error.hpp"
#include "platform/io_error.hpp"

namespace platform {

// What a child's standard stream is connected to.
enum class Stdio {
    Inherit,  // this process's own stream
    Null,     // the null device
    Pipe,     // a pipe this process holds the other end of
};

struct ProcessSpec {
    // A name without a directory part is searched on PATH.
    std::filesystem::path program;
    // Arguments after the program name, UTF-8.
    std::vector<std::string> args;
    // The child's working directory; this process's own when absent.
    std::optional<std::filesystem::path> cwd;
    // Changes on top of this process's environment: a value sets the variable,
    // nullopt removes it. Later changes of one name win.
    std::vector<std::pair<std::string, std::optional<std::string>>> env;
    Stdio stdin_mode = Stdio::Null;
    Stdio stdout_mode = Stdio::Pipe;
    Stdio stderr_mode = Stdio::Pipe;
};

// A launch request for `program` with `args` and the default streams.
inline ProcessSpec command(std::filesystem::path program, std::vector<std::string> args = {}) {
    ProcessSpec spec;
    spec.program = std::move(program);
    spec.args = std::move(args);
    return spec;
}

// How a child ended: its exit code, or (POSIX) the signal that ended it.
struct ExitStatus {
    std::optional<int> code;
    int signal = 0;
    bool success() const { return code == 0; }
    bool operator==(const ExitStatus&) const = default;
};

// The reading end of a child's output pipe; closed when the object goes away. Movable to
// another thread; one thread reads at a time.
class PipeReader {
public:
    PipeReader() = default;
    ~PipeReader();
    PipeReader(PipeReader&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}
    PipeReader& operator=(PipeReader&& other) noexcept;
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;

    bool is_open() const { return handle_ != -1; }
    // Blocks until some bytes arrive; 0 means every writer closed the pipe.
    std::expected<std::size_t, error::IoError> read(char* buffer, std::size_t size);
    // Everything up to the end of the stream.
    std::expected<std::string, error::IoError> read_to_end();
    void close();

    std::intptr_t native_handle() const { return handle_; }
    // Hands the OS handle over to the caller, who closes it.
    std::intptr_t release() { return std::exchange(handle_, -1); }
    static PipeReader adopt(std::intptr_t handle) {
        PipeReader r;
        r.handle_ = handle;
        return r;
    }

private:
    std::intptr_t handle_ = -1;
};

// The writing end of a child's input pipe; closing it gives the child end of input.
class PipeWriter {
public:
    PipeWriter() = default;
    ~PipeWriter();
    PipeWriter(PipeWriter&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}
    PipeWriter& operator=(PipeWriter&& other) noexcept;
    PipeWriter(const PipeWriter&) = delete;
    PipeWriter& operator=(const PipeWriter&) = delete;

    bool is_open() const { return handle_ != -1; }
    // Writes every byte. A child that closed its input gives an error (the process
    // is never ended by a broken-pipe signal).
    std::expected<void, error::IoError> write_all(std::string_view bytes);
    void close();

    std::intptr_t native_handle() const { return handle_; }
    // Hands the OS handle over to the caller, who closes it.
    std::intptr_t release() { return std::exchange(handle_, -1); }
    static PipeWriter adopt(std::intptr_t handle) {
        PipeWriter w;
        w.handle_ = handle;
        return w;
    }

private:
    std::intptr_t handle_ = -1;
};

// A started child. The object that goes away while the child was neither waited for
// nor detached ends the child (kill) and reaps it, so no child outlives its owner by
// accident.
class Process {
public:
    Process() = default;
    ~Process();
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Starts the child. Fails when the program cannot be found or started.
    static std::expected<Process, error::IoError> spawn(const ProcessSpec& spec);

    // The pipes of the streams requested as Stdio::Pipe; each can be taken once (later
    // calls, and streams that are not piped, give a closed pipe).
    PipeWriter take_stdin() { return std::move(stdin_); }
    PipeReader take_stdout() { return std::move(stdout_); }
    PipeReader take_stderr() { return std::move(stderr_); }

    // Waits for the child to end.
    std::expected<ExitStatus, error::IoError> wait();
    // The exit status when the child has ended, else nullopt; never blocks.
    std::expected<std::optional<ExitStatus>, error::IoError> try_wait();
    // Ends the child at once (SIGKILL / TerminateProcess). A child that already ended is
    // not an error.
    std::expected<void, error::IoError> kill();
    // Lets the child run on by itself; the object forgets it.
    void detach();

    bool running_or_unreaped() const { return handle_ != -1; }
    // The pid (POSIX) or process handle (Windows) while the child is held.
    std::intptr_t native_handle() const { return handle_; }
    std::uint64_t id() const { return id_; }

private:
    void drop();

    std::intptr_t handle_ = -1;  // pid (POSIX) or process handle (Windows)
    std::uint64_t id_ = 0;
    PipeWriter stdin_;
    PipeReader stdout_;
    PipeReader stderr_;
};

struct CapturedRun {
    // Absent when the run hit its time limit and the child was ended.
    std::optional<ExitStatus> status;
    std::string stdout_bytes;
    std::string stderr_bytes;
    bool timed_out = false;
    // Output past the keep limit was read and dropped.
    bool truncated = false;
};

// Appends to `into` what fits under `keep` bytes; reports whether anything was dropped.
inline bool append_kept(std::string& into, const char* data, std::size_t size, std::size_t keep) {
    const std::size_t room = into.size() < keep ? keep - into.size() : 0;
    into.append(data, std::min(size, room));
    return size > room;
}

// Runs `spec` to its end, writing `input` to its standard input (then closing it) and
// reading its standard output and error while it runs (streams requested as Pipe; the
// others stay as requested). When `limit` passes first, the child is killed and reaped and
// the result has `timed_out` set with what was read so far; a grandchild that keeps a
// pipe open cannot hold the call past the limit. Of each stream at most `keep` bytes are
// kept (the rest is read and dropped, `truncated` set). Fails only when the child cannot be
// started or a pipe fails.
std::expected<CapturedRun, error::IoError> run_captured(const ProcessSpec& spec, std::string_view input,
                                                 std::chrono::milliseconds limit,
                                                 std::size_t keep = std::numeric_limits<std::size_t>::max());

}  // namespace platform
