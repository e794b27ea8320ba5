/*
 * Starts child processes with posix_spawnp, wires their standard streams to pipes, /dev/null or
 * the parent's own streams, and reaps them with waitpid. A spawn gathers its file actions and
 * signal settings in one setup object, whose destruction closes the parent's copies of the child's
 * pipe ends, so that readers here can see end of file. A captured run stays on one thread: it
 * polls nonblocking pipes in short steps and checks after each step whether the child has ended,
 * until it has or the deadline passes. The value -1 stands for no descriptor or no child
 * throughout, which makes a repeated close or kill harmless.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <thread>

#include "platform/process.hpp"

extern char** environ;

namespace platform {

namespace {

int fd_of(std::intptr_t handle) { return static_cast<int>(handle); }

void close_fd(int fd) {
    if (fd >= 0) ::close(fd);
}

// Both ends of a new pipe, closed on exec; the child's copy is made by dup2.
struct PipeFds {
    int read = -1;
    int write = -1;
};

// O_CLOEXEC is set in the same call that creates the pipe, so a child started by another thread in
// between cannot inherit either end. The caller receives two plain descriptors and must close
// both.
std::expected<PipeFds, error::IoError> make_pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::unexpected(last_io_error());
    return PipeFds{fds[0], fds[1]};
}

// Decodes the raw waitpid value. A child that called exit(3) gives code 3; one ended by SIGKILL
// gives signal 9 and leaves code at its default. The two cases exclude each other.
ExitStatus status_of(int raw) {
    ExitStatus s;
    if (WIFEXITED(raw)) s.code = WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) s.signal = WTERMSIG(raw);
    return s;
}

// The environment of the child: ours with the launch request's changes applied.
std::vector<std::string> child_environment(const ProcessSpec& spec) {
    std::map<std::string, std::string> vars;
    // Entries are split at the first '=', so "A=b=c" gives the name "A" and the value "b=c". An
    // entry without '=' is dropped.
    for (char** e = environ; e && *e; ++e) {
        std::string_view entry(*e);
        const auto eq = entry.find('=');
        if (eq == std::string_view::npos) continue;
        vars.insert_or_assign(std::string(entry.substr(0, eq)), std::string(entry.substr(eq + 1)));
    }
    for (const auto& [name, value] : spec.env) {
        // A request entry with a value adds or replaces the variable; one without a value removes
        // it, and removing a name that is not there does nothing.
        if (value) {
            vars.insert_or_assign(name, *value);
        } else {
            vars.erase(name);
        }
    }
    std::vector<std::string> out;
    out.reserve(vars.size());
    for (const auto& [name, value] : vars) out.push_back(name + "=" + value);
    return out;
}

// Builds the null-terminated pointer array that argv and envp need, hence the one extra slot. The
// pointers refer into `texts`, so that vector must outlive the result and must not be changed
// while it is in use.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    out.reserve(texts.size() + 1);
    for (auto& t : texts) out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

// Owns the spawn attribute objects and the parent's copies of the child's pipe ends.
class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions_);
        posix_spawnattr_init(&attr_);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attr_);
        for (int fd : child_ends_) close_fd(fd);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // Connects the child's stream `target`; gives our end of a pipe (or -1).
    std::expected<int, error::IoError> connect(Stdio mode, int target) {
        if (mode == Stdio::Inherit) return -1;
        if (mode == Stdio::Null) {
            // The child opens /dev/null itself, directly on the target number, so the parent holds
            // no descriptor for it. Only stdin needs read access.
            const int flags = target == STDIN_FILENO ? O_RDONLY : O_WRONLY;
            posix_spawn_file_actions_addopen(&actions_, target, "/dev/null", flags, 0);
            return -1;
        }
        auto p = make_pipe();
        if (!p) return std::unexpected(p.error());
        const bool child_reads = target == STDIN_FILENO;
        const int child_end = child_reads ? p->read : p->write;
        // The child's end is recorded before the action that uses it, because it must stay open in
        // this process until the spawn has run; the destructor closes it afterwards.
        child_ends_.push_back(child_end);
        // The duplicate made by dup2 does not carry the close-on-exec flag, so the stream survives
        // exec while the original pipe descriptors disappear.
        posix_spawn_file_actions_adddup2(&actions_, child_end, target);
        return child_reads ? p->write : p->read;
    }

    // The directory change is a file action and so happens in the child; this process keeps its
    // own directory. It runs before the exec, so a relative program path containing a slash is
    // resolved from `dir`.
    std::expected<void, error::IoError> set_cwd(const std::filesystem::path& dir) {
        if (int rc = posix_spawn_file_actions_addchdir_np(&actions_, dir.c_str()); rc != 0) {
            return std::unexpected(io_error_from_code(rc));
        }
        return {};
    }

    // The child starts with no blocked signals and the default broken-pipe action,
    // whatever this process set for itself.
    void reset_signals() {
        sigset_t empty;
        sigemptyset(&empty);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigmask(&attr_, &empty);
        posix_spawnattr_setsigdefault(&attr_, &defaults);
        // The mask and the default set take effect only when their flags are set here. An ignored
        // SIGPIPE would otherwise stay ignored across exec.
        posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }

    const posix_spawn_file_actions_t* actions() const { return &actions_; }
    const posix_spawnattr_t* attr() const { return &attr_; }

private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attr_;
    std::vector<int> child_ends_;
};

// A write to a pipe whose reader is gone raises SIGPIPE, which would end this process.
// While the guard lives the signal stays blocked on this thread; one raised meanwhile is
// taken off again, so the write only reports EPIPE.
class SigpipeGuard {
public:
    SigpipeGuard() {
        sigemptyset(&pipe_only_);
        sigaddset(&pipe_only_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        // Looked up before blocking: a SIGPIPE already pending belongs to someone else, and the
        // destructor must leave it in place.
        was_pending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_only_, &previous_);
    }
    ~SigpipeGuard() {
        sigset_t pending;
        sigpending(&pending);
        // The signal has to be consumed before the old mask returns, or unblocking would deliver
        // it. The zero timeout makes sigtimedwait return at once, and only an interruption repeats
        // it.
        if (!was_pending_ && sigismember(&pending, SIGPIPE) == 1) {
            const timespec zero{};
            while (sigtimedwait(&pipe_only_, nullptr, &zero) == -1 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    SigpipeGuard(const SigpipeGuard&) = delete;
    SigpipeGuard& operator=(const SigpipeGuard&) = delete;

private:
    sigset_t pipe_only_;
    sigset_t previous_;
    bool was_pending_ = false;
};

// Our end of a pipe, closed unless handed over.
struct OwnedFd {
    int fd = -1;
    ~OwnedFd() { close_fd(fd); }
    // Hands the descriptor to the caller and leaves -1 behind, so the destructor then closes
    // nothing.
    int release() { return std::exchange(fd, -1); }
};

}  // namespace

// Returns as soon as some bytes are there, so fewer than `size` is normal. Zero for a nonzero
// `size` means that every write end is closed. A read interrupted by a signal is repeated.
std::expected<std::size_t, error::IoError> PipeReader::read(char* buffer, std::size_t size) {
    for (;;) {
        const auto n = ::read(fd_of(handle_), buffer, size);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) return std::unexpected(last_io_error());
    }
}

// The handle becomes -1 before the descriptor is closed, so a second call cannot close a number
// that has since been given to another file.
void PipeReader::close() { close_fd(fd_of(std::exchange(handle_, -1))); }

std::expected<void, error::IoError> PipeWriter::write_all(std::string_view bytes) {
    const SigpipeGuard guard;
    while (!bytes.empty()) {
        // A write may take only part of the bytes: if 4096 of 10000 are accepted, the next pass
        // offers the remaining 5904.
        const auto n = ::write(fd_of(handle_), bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            // The error is built from errno before the guard's destructor runs, so the signal
            // calls made there cannot disturb it.
            return std::unexpected(last_io_error());
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

void PipeWriter::close() { close_fd(fd_of(std::exchange(handle_, -1))); }

std::expected<Process, error::IoError> Process::spawn(const ProcessSpec& spec) {
    SpawnSetup setup;
    setup.reset_signals();
    OwnedFd in, out, err;
    // Stores each of our pipe ends in its owner at once, so a failure on a later stream closes the
    // ends made before it.
    auto connect = [&](Stdio mode, int target, OwnedFd& ours) -> std::expected<void, error::IoError> {
        auto fd = setup.connect(mode, target);
        if (!fd) return std::unexpected(fd.error());
        ours.fd = *fd;
        return {};
    };
    if (auto r = connect(spec.stdin_mode, STDIN_FILENO, in); !r) return std::unexpected(r.error());
    if (auto r = connect(spec.stdout_mode, STDOUT_FILENO, out); !r) return std::unexpected(r.error());
    if (auto r = connect(spec.stderr_mode, STDERR_FILENO, err); !r) return std::unexpected(r.error());
    if (spec.cwd) {
        if (auto r = setup.set_cwd(*spec.cwd); !r) return std::unexpected(r.error());
    }
    // These vectors hold the text that argv and envp point into, so they are complete before the
    // pointers are taken and live until the spawn call returns.
    std::vector<std::string> argv_text;
    argv_text.push_back(spec.program.string());
    argv_text.insert(argv_text.end(), spec.args.begin(), spec.args.end());
    auto env_text = child_environment(spec);
    auto argv = pointers(argv_text);
    auto envp = pointers(env_text);
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, argv_text.front().c_str(), setup.actions(), setup.attr(), argv.data(),
                                  envp.data());
    // posix_spawnp returns its error code instead of setting errno, so the code itself is
    // converted.
    if (rc != 0) return std::unexpected(io_error_from_code(rc));
    Process p;
    p.handle_ = pid;
    p.id_ = static_cast<std::uint64_t>(pid);
    // Ownership moves from the local guards to the process object. A stream that was not piped
    // passes on -1.
    p.stdin_ = PipeWriter::adopt(in.release());
    p.stdout_ = PipeReader::adopt(out.release());
    p.stderr_ = PipeReader::adopt(err.release());
    return p;
}

std::expected<ExitStatus, error::IoError> Process::wait() {
    if (handle_ == -1) return std::unexpected(error::IoError::described("no child to wait for"));
    int raw = 0;
    // Blocks until the child ends. On success the pid is forgotten, because the system may reuse
    // it once the child is reaped and a later kill could then hit a stranger.
    while (::waitpid(static_cast<pid_t>(handle_), &raw, 0) == -1) {
        if (errno != EINTR) return std::unexpected(last_io_error());
    }
    handle_ = -1;
    return status_of(raw);
}

std::expected<std::optional<ExitStatus>, error::IoError> Process::try_wait() {
    if (handle_ == -1) return std::unexpected(error::IoError::described("no child to wait for"));
    int raw = 0;
    pid_t r;
    while ((r = ::waitpid(static_cast<pid_t>(handle_), &raw, WNOHANG)) == -1) {
        if (errno != EINTR) return std::unexpected(last_io_error());
    }
    // With WNOHANG, zero means the child is still running. That gives an empty optional, not an
    // error, and the handle stays valid for the next call.
    if (r == 0) return std::optional<ExitStatus>{};
    handle_ = -1;
    return std::optional<ExitStatus>{status_of(raw)};
}

std::expected<void, error::IoError> Process::kill() {
    if (handle_ == -1) return {};
    // ESRCH means there is no such process left to end, which counts as success. The handle is
    // kept, since a killed child still has to be reaped by a wait.
    if (::kill(static_cast<pid_t>(handle_), SIGKILL) != 0 && errno != ESRCH) return std::unexpected(last_io_error());
    return {};
}

void Process::detach() { handle_ = -1; }

// Ends and reaps a child still held, blocking until it is gone. After a successful wait or a
// detach the handle is -1 and nothing happens.
void Process::drop() {
    if (handle_ == -1) return;
    (void)kill();
    (void)wait();
}

namespace {

// The capture loop reads and writes until the pipe reports EAGAIN. On a blocking descriptor the
// last of those calls would hang and the deadline would go unchecked.
void set_nonblocking(int fd) {
    if (fd < 0) return;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// One pass over the ready pipes: output is appended, pending input written. A pipe that
// reached its end (or failed) is closed and its slot set to -1.
struct CaptureLoop {
    int in = -1;
    int out = -1;
    int err = -1;
    // The input not yet written; it is a view, so the caller's bytes must outlive the loop.
    std::string_view input;
    CapturedRun* run = nullptr;
    std::size_t keep = std::numeric_limits<std::size_t>::max();

    bool open() const { return in >= 0 || out >= 0 || err >= 0; }

    // Reads until the pipe is empty or at its end, so one call may take many buffers. EAGAIN
    // leaves the descriptor open for a later poll; end of file or another error closes it and sets
    // the caller's slot to -1.
    void drain(int& fd, std::string& into) {
        char buffer[16384];
        for (;;) {
            const auto n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                // Reading goes on even after output has been cut at `keep`, so the child does not
                // stall on a full pipe.
                if (append_kept(into, buffer, static_cast<std::size_t>(n), keep)) run->truncated = true;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            close_fd(std::exchange(fd, -1));
            return;
        }
    }

    // Writes as much as the pipe takes and returns on EAGAIN with the rest still in `input`. When
    // all is written, or the child has stopped reading, our end is closed; a child that ignores
    // its input is no error for the run.
    void feed() {
        const SigpipeGuard guard;
        while (!input.empty()) {
            const auto n = ::write(in, input.data(), input.size());
            if (n > 0) {
                input.remove_prefix(static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            break;
        }
        close_fd(std::exchange(in, -1));
    }

    void step(int timeout_ms) {
        pollfd fds[3];
        nfds_t count = 0;
        auto add = [&](int fd, short events) {
            if (fd >= 0) fds[count++] = pollfd{fd, events, 0};
        };
        add(in, POLLOUT);
        add(out, POLLIN);
        add(err, POLLIN);
        // A timeout and a failed poll both just end this pass; the caller's loop checks the child
        // and the deadline anyway.
        if (::poll(fds, count, timeout_ms) <= 0) return;
        for (nfds_t i = 0; i < count; ++i) {
            // Any event leads to a read or write, including a hang-up or error, since that call is
            // what finds the end and closes the slot. A slot closed earlier in this pass is -1 and
            // matches no polled descriptor.
            if (fds[i].revents == 0) continue;
            if (fds[i].fd == in) {
                feed();
            } else if (fds[i].fd == out) {
                drain(out, run->stdout_bytes);
            } else {
                drain(err, run->stderr_bytes);
            }
        }
    }

    void close_all() {
        close_fd(std::exchange(in, -1));
        close_fd(std::exchange(out, -1));
        close_fd(std::exchange(err, -1));
    }
};

}  // namespace

std::expected<CapturedRun, error::IoError> run_captured(const ProcessSpec& spec, std::string_view input,
                                                 std::chrono::milliseconds limit, std::size_t keep) {
    using Clock = std::chrono::steady_clock;
    // Taken before the spawn, so starting the child counts against the limit. A limit of zero or
    // less goes straight to the timeout path.
    const auto deadline = Clock::now() + limit;
    auto child = Process::spawn(spec);
    if (!child) return std::unexpected(child.error());
    CapturedRun run;
    CaptureLoop loop;
    loop.run = &run;
    loop.keep = keep;
    loop.input = input;
    // From here the loop owns the descriptors. It has no destructor, so each way out of this
    // function has to call close_all.
    loop.in = static_cast<int>(child->take_stdin().release());
    loop.out = static_cast<int>(child->take_stdout().release());
    loop.err = static_cast<int>(child->take_stderr().release());
    for (int fd : {loop.in, loop.out, loop.err}) set_nonblocking(fd);
    // With nothing to send, the child sees the end of its input at once.
    if (loop.in >= 0 && loop.input.empty()) close_fd(std::exchange(loop.in, -1));
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) break;
        if (!loop.open()) {
            // Output is complete; the child may still be finishing.
            std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(2)));
        } else {
            // The wait is capped at 20 ms so that a child that ends while its pipes stay quiet is
            // noticed soon; with 7 ms left it waits at most 7.
            loop.step(static_cast<int>(std::min<std::int64_t>(left.count(), 20)));
        }
        auto done = child->try_wait();
        if (!done) {
            loop.close_all();
            return std::unexpected(done.error());
        }
        // The child has been reaped by now, so whatever it wrote itself is already in the pipes
        // and this last drain can collect it without waiting.
        if (*done) {
            // A grandchild may hold the pipes open: take what is there and stop.
            if (loop.out >= 0) loop.drain(loop.out, run.stdout_bytes);
            if (loop.err >= 0) loop.drain(loop.err, run.stderr_bytes);
            loop.close_all();
            run.status = **done;
            return run;
        }
    }
    // The time is up. Output collected so far stays in the result, and the child is killed and
    // reaped before returning; its exit status is not recorded.
    loop.close_all();
    (void)child->kill();
    (void)child->wait();
    run.timed_out = true;
    return run;
}

}  // namespace platform
