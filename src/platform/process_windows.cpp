/*
 * Starts child processes with CreateProcessW, giving each one a quoted command line, a merged
 * environment block and exactly three inheritable stream handles, and waits on the process handle
 * for its end. Setup objects hold the handles during a spawn, and only our pipe ends and the
 * process handle are passed on to the result. A captured run gives each piped stream its own
 * thread while the calling thread waits for the child; the threads must be finished before their
 * output is read. Stored handles use -1 for none, whereas the local helpers use a null handle, and
 * the code converts between the two where they meet.
 */
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <map>

#include "platform/handle_windows.hpp"
#include "platform/process.hpp"
#include "platform/wide_text_windows.hpp"

namespace platform {

namespace {

using windows::handle_of;
using windows::value_of;

// Accepts both values that Windows calls use for no handle: CreateFileW reports failure with
// INVALID_HANDLE_VALUE, others with null.
void close_handle(HANDLE h) {
    if (h != nullptr && h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
}

std::wstring wide(std::string_view utf8) { return windows::wide_from_utf8(utf8); }

// One argument quoted by the rules the C runtime uses to split a command line.
void append_quoted(std::wstring& line, const std::wstring& arg) {
    // Only text without blanks or quotes goes in unchanged. An empty argument must be written as
    // "" or it would vanish from the child's argument list.
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += arg;
        return;
    }
    line += L'"';
    for (auto it = arg.begin();; ++it) {
        std::size_t backslashes = 0;
        while (it != arg.end() && *it == L'\\') {
            ++it;
            ++backslashes;
        }
        if (it == arg.end()) {
            line.append(backslashes * 2, L'\\');
            break;
        }
        // Backslashes are special only in front of a quote. There n of them become 2n+1, the last
        // one escaping the quote, so one backslash and a quote become three backslashes and a
        // quote. Elsewhere they are copied as they are.
        if (*it == L'"') {
            line.append(backslashes * 2 + 1, L'\\');
        } else {
            line.append(backslashes, L'\\');
        }
        line += *it;
    }
    line += L'"';
}

std::wstring command_line(const ProcessSpec& spec) {
    std::wstring line;
    // The program comes first and is quoted like an argument, because CreateProcessW gets no
    // separate application name and takes the program from this line.
    append_quoted(line, spec.program.wstring());
    for (const auto& arg : spec.args) {
        line += L' ';
        append_quoted(line, wide(arg));
    }
    return line;
}

// Orders names without regard to case, as Windows treats variable names. "Path" and "PATH" are one
// key, so a request for either spelling replaces or removes the inherited variable.
struct NoCaseLess {
    bool operator()(const std::wstring& a, const std::wstring& b) const {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](wchar_t x, wchar_t y) { return std::towupper(x) < std::towupper(y); });
    }
};

// Our environment with the launch request's changes, as a sorted Unicode environment block.
std::wstring environment_block(const ProcessSpec& spec) {
    std::map<std::wstring, std::wstring, NoCaseLess> vars;
    if (wchar_t* block = ::GetEnvironmentStringsW()) {
        // The block is a run of null-terminated strings closed by an empty one, so each step skips
        // the text and its terminator.
        for (const wchar_t* p = block; *p != L'\0'; p += std::wcslen(p) + 1) {
            std::wstring_view entry(p);
            // Searching from index 1 splits this example into the name "=C:" and the value
            // "C:\dir", so the per-drive directories reach the child.
            const auto eq = entry.find(L'=', 1);  // "=C:=C:\dir" entries start with "="
            if (eq == std::wstring_view::npos) continue;
            vars.insert_or_assign(std::wstring(entry.substr(0, eq)), std::wstring(entry.substr(eq + 1)));
        }
        ::FreeEnvironmentStringsW(block);
    }
    for (const auto& [name, value] : spec.env) {
        if (value) {
            // When the name exists in another case, the map keeps the old spelling and only the
            // value changes.
            vars.insert_or_assign(wide(name), wide(*value));
        } else {
            vars.erase(wide(name));
        }
    }
    std::wstring out;
    for (const auto& [name, value] : vars) {
        out += name;
        out += L'=';
        out += value;
        out += L'\0';
    }
    // One more null ends the block after the last entry's own terminator.
    out += L'\0';
    return out;
}

// The child's ends of its three streams and our ends of the pipes; every handle not
// handed over is closed when the object goes away.
class StdioSetup {
public:
    // The child's handles are closed here even after a successful spawn. While this process held a
    // write end, reading that pipe would not reach its end.
    ~StdioSetup() {
        for (HANDLE h : child_) close_handle(h);
        for (HANDLE h : ours_) close_handle(h);
    }

    std::expected<void, error::IoError> connect(int slot, Stdio mode) {
        // TRUE makes handles created with these attributes inheritable, which the child's three
        // handles must be.
        SECURITY_ATTRIBUTES sa{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        if (mode == Stdio::Inherit) {
            const DWORD which[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
            HANDLE own = ::GetStdHandle(which[slot]);
            // A process without a console may have no standard handle to pass on. The stream then
            // goes to NUL instead of failing the spawn.
            if (own == nullptr || own == INVALID_HANDLE_VALUE) return connect(slot, Stdio::Null);
            // An inheritable duplicate is passed, not the handle itself, so the destructor can
            // close it without closing this process's own stream.
            if (!::DuplicateHandle(::GetCurrentProcess(), own, ::GetCurrentProcess(), &child_[slot], 0, TRUE,
                                   DUPLICATE_SAME_ACCESS)) {
                return connect(slot, Stdio::Null);
            }
            return {};
        }
        if (mode == Stdio::Null) {
            const DWORD access = slot == 0 ? GENERIC_READ : GENERIC_WRITE;
            child_[slot] = ::CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0,
                                         nullptr);
            if (child_[slot] == INVALID_HANDLE_VALUE) return std::unexpected(last_io_error());
            return {};
        }
        HANDLE read = nullptr;
        HANDLE write = nullptr;
        if (!::CreatePipe(&read, &write, &sa, 0)) return std::unexpected(last_io_error());
        child_[slot] = slot == 0 ? read : write;
        // CreatePipe made both ends inheritable, so ours has the flag taken off next. A child that
        // inherited the write end of its own stdin would not see that input end.
        ours_[slot] = slot == 0 ? write : read;
        ::SetHandleInformation(ours_[slot], HANDLE_FLAG_INHERIT, 0);
        return {};
    }

    HANDLE child(int slot) const { return child_[slot]; }
    HANDLE* child_handles() { return child_; }
    // Gives up ownership, so the destructor skips this handle. A stream that was not piped yields
    // -1, the value the pipe classes use for none.
    std::intptr_t release_ours(int slot) {
        HANDLE h = std::exchange(ours_[slot], nullptr);
        return h == nullptr ? -1 : value_of(h);
    }

private:
    HANDLE child_[3] = {nullptr, nullptr, nullptr};
    HANDLE ours_[3] = {nullptr, nullptr, nullptr};
};

// Limits what the child inherits to its three stream handles, so a pipe of a child
// started at the same time on another thread never leaks into this one.
class HandleList {
public:
    // The attribute list keeps a pointer to `handles` and not a copy, so the array must stay alive
    // and unchanged until this object is destroyed.
    explicit HandleList(HANDLE* handles) {
        // The first call is made without a buffer just to learn the size needed; the second one
        // sets up the list in storage of that size.
        SIZE_T size = 0;
        ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage_.resize(size);
        list_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
        ok_ = ::InitializeProcThreadAttributeList(list_, 1, 0, &size) &&
              ::UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles, 3 * sizeof(HANDLE),
                                          nullptr, nullptr);
    }
    ~HandleList() {
        if (list_) ::DeleteProcThreadAttributeList(list_);
    }
    HandleList(const HandleList&) = delete;
    HandleList& operator=(const HandleList&) = delete;
    bool ok() const { return ok_; }
    LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

private:
    std::vector<char> storage_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
    bool ok_ = false;
};

// Call this only once the process has ended, since a running one reports STILL_ACTIVE. The code is
// converted to a signed int, so 0xFFFFFFFF becomes -1. Windows has no ending signal, so the second
// field is 0.
ExitStatus exit_status_of(HANDLE process) {
    DWORD code = 0;
    ::GetExitCodeProcess(process, &code);
    return ExitStatus{static_cast<int>(code), 0};
}

}  // namespace

std::expected<std::size_t, error::IoError> PipeReader::read(char* buffer, std::size_t size) {
    DWORD got = 0;
    // ReadFile takes a 32-bit count. Without the cap a size of 4 GiB would be cast to 0.
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!::ReadFile(handle_of(handle_), buffer, want, &got, nullptr)) {
        const DWORD e = ::GetLastError();
        // A broken pipe means that the write ends are closed. It is reported as zero bytes, the
        // usual sign for end of file, and not as an error.
        if (e == ERROR_BROKEN_PIPE) return 0;
        return std::unexpected(io_error_from_code(static_cast<int>(e)));
    }
    return got;
}

void PipeReader::close() {
    if (handle_ != -1) close_handle(handle_of(std::exchange(handle_, -1)));
}

std::expected<void, error::IoError> PipeWriter::write_all(std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD wrote = 0;
        // The cap keeps the count within 32 bits; longer data goes out in several passes, each
        // removing what was written from the front of the view.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        if (!::WriteFile(handle_of(handle_), bytes.data(), chunk, &wrote, nullptr)) {
            return std::unexpected(last_io_error());
        }
        bytes.remove_prefix(wrote);
    }
    return {};
}

void PipeWriter::close() {
    if (handle_ != -1) close_handle(handle_of(std::exchange(handle_, -1)));
}

std::expected<Process, error::IoError> Process::spawn(const ProcessSpec& spec) {
    StdioSetup stdio;
    const Stdio modes[3] = {spec.stdin_mode, spec.stdout_mode, spec.stderr_mode};
    for (int slot = 0; slot < 3; ++slot) {
        if (auto r = stdio.connect(slot, modes[slot]); !r) return std::unexpected(r.error());
    }
    // Built after all three streams are connected, because it refers to their handles. Being
    // declared after `stdio`, it is also destroyed first, while the array it points to still
    // exists.
    HandleList inherit(stdio.child_handles());
    if (!inherit.ok()) return std::unexpected(last_io_error());
    STARTUPINFOEXW startup{};
    // The size must be that of the extended structure, matching EXTENDED_STARTUPINFO_PRESENT
    // below; otherwise the handle list would not be accepted.
    startup.StartupInfo.cb = sizeof(startup);
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = stdio.child(0);
    startup.StartupInfo.hStdOutput = stdio.child(1);
    startup.StartupInfo.hStdError = stdio.child(2);
    startup.lpAttributeList = inherit.get();
    // Kept non-const because CreateProcessW may write into the command line buffer.
    std::wstring line = command_line(spec);
    std::wstring env = environment_block(spec);
    const std::wstring cwd = spec.cwd ? spec.cwd->wstring() : std::wstring();
    PROCESS_INFORMATION info{};
    const DWORD flags = CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT | CREATE_NO_WINDOW;
    // Inheritance has to be TRUE for the stream handles to reach the child; the attribute list
    // then narrows it to those three.
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, flags, env.data(),
                          cwd.empty() ? nullptr : cwd.c_str(), &startup.StartupInfo, &info)) {
        return std::unexpected(last_io_error());
    }
    // The main thread's handle is not needed; closing it does not affect the running child.
    close_handle(info.hThread);
    Process p;
    p.handle_ = value_of(info.hProcess);
    p.id_ = info.dwProcessId;
    p.stdin_ = PipeWriter::adopt(stdio.release_ours(0));
    p.stdout_ = PipeReader::adopt(stdio.release_ours(1));
    p.stderr_ = PipeReader::adopt(stdio.release_ours(2));
    return p;
}

std::expected<ExitStatus, error::IoError> Process::wait() {
    if (handle_ == -1) return std::unexpected(error::IoError::described("no child to wait for"));
    HANDLE h = handle_of(handle_);
    if (::WaitForSingleObject(h, INFINITE) == WAIT_FAILED) return std::unexpected(last_io_error());
    // The exit code is read while the handle is still open. Closing it ends our claim on the
    // process, so the handle is then set to -1 and a second wait reports an error.
    const ExitStatus status = exit_status_of(h);
    close_handle(h);
    handle_ = -1;
    return status;
}

std::expected<std::optional<ExitStatus>, error::IoError> Process::try_wait() {
    if (handle_ == -1) return std::unexpected(error::IoError::described("no child to wait for"));
    HANDLE h = handle_of(handle_);
    // A zero timeout only tests the state. A running child gives an empty optional and keeps its
    // handle; an ended one is finished as in wait.
    const DWORD r = ::WaitForSingleObject(h, 0);
    if (r == WAIT_TIMEOUT) return std::optional<ExitStatus>{};
    if (r == WAIT_FAILED) return std::unexpected(last_io_error());
    const ExitStatus status = exit_status_of(h);
    close_handle(h);
    handle_ = -1;
    return std::optional<ExitStatus>{status};
}

std::expected<void, error::IoError> Process::kill() {
    if (handle_ == -1) return {};
    HANDLE h = handle_of(handle_);
    // The child ends with exit code 1. Termination may still be under way when the call returns,
    // so a caller that needs the child gone must wait afterwards.
    if (!::TerminateProcess(h, 1)) {
        // Saved first, because the exit code query below may overwrite the last error.
        const DWORD e = ::GetLastError();
        DWORD code = 0;
        // Terminating a child that already ended is refused; that is not a failure.
        if (::GetExitCodeProcess(h, &code) && code != STILL_ACTIVE) return {};
        return std::unexpected(io_error_from_code(static_cast<int>(e)));
    }
    return {};
}

void Process::detach() {
    if (handle_ != -1) close_handle(handle_of(std::exchange(handle_, -1)));
}

// Ends the child and waits for it, which also closes the handle. After a detach or a successful
// wait there is nothing left to do.
void Process::drop() {
    if (handle_ == -1) return;
    (void)kill();
    (void)wait();
}

namespace {

// The work of one pump thread. A null `output` selects writing `input`; otherwise the thread reads
// into `output`. The string and the bytes behind `input` belong to the caller and must outlive the
// thread.
struct PumpJob {
    HANDLE pipe = nullptr;
    std::string* output = nullptr;  // reading job
    std::string_view input;         // writing job
    std::size_t keep = std::numeric_limits<std::size_t>::max();
    bool truncated = false;
};

DWORD WINAPI pump(void* arg) {
    auto* job = static_cast<PumpJob*>(arg);
    if (job->output == nullptr) {
        while (!job->input.empty()) {
            DWORD wrote = 0;
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(job->input.size(), 1u << 20));
            // A failed write usually means the child has stopped reading, so the rest of the input
            // is dropped without an error.
            if (!::WriteFile(job->pipe, job->input.data(), chunk, &wrote, nullptr)) break;
            job->input.remove_prefix(wrote);
        }
        // The child sees the end of its input only once our end is closed.
        close_handle(std::exchange(job->pipe, nullptr));
        return 0;
    }
    char buffer[16384];
    DWORD got = 0;
    // Ends when the pipe breaks or the read is cancelled. Bytes beyond `keep` are still read, so
    // that the child does not block on a full pipe.
    while (::ReadFile(job->pipe, buffer, sizeof buffer, &got, nullptr) && got > 0)
        if (append_kept(*job->output, buffer, got, job->keep)) job->truncated = true;
    return 0;
}

// Anonymous pipes have no overlapped mode, so each piped stream gets a thread of its
// own; a thread still blocked after the child ended (a grandchild holds the pipe) has
// its read cancelled.
class Pumps {
public:
    // Threads are joined before their pipes are closed, so no handle is closed under a running
    // read. Writing jobs have closed theirs already and left null behind.
    ~Pumps() {
        finish(0);
        for (auto& job : jobs_) close_handle(job.pipe);
    }
    void start(HANDLE pipe, std::string* output, std::string_view input,
               std::size_t keep = std::numeric_limits<std::size_t>::max()) {
        if (pipe == nullptr) return;
        // The job is filled in before its thread starts, and the thread keeps a pointer to this
        // array slot, so the object must not be copied or moved while threads run. There is room
        // for three jobs, one per stream.
        jobs_[count_] = PumpJob{pipe, output, input, keep};
        threads_[count_] = ::CreateThread(nullptr, 0, pump, &jobs_[count_], 0, nullptr);
        if (threads_[count_] == nullptr) {
            close_handle(pipe);
            jobs_[count_].pipe = nullptr;
            return;
        }
        ++count_;
    }
    // Read this only after finish, because the threads set the flags without any locking.
    bool truncated() const {
        return std::any_of(std::begin(jobs_), std::end(jobs_), [](const PumpJob& j) { return j.truncated; });
    }
    // Gives each thread up to `grace_ms` to end by itself, then cancels its blocked call and waits
    // until it is gone. With three stuck threads and a grace of 100 the waits add up to about 300
    // ms. Resetting the count makes a second call do nothing.
    void finish(DWORD grace_ms) {
        for (int i = 0; i < count_; ++i) {
            if (::WaitForSingleObject(threads_[i], grace_ms) == WAIT_TIMEOUT) {
                ::CancelSynchronousIo(threads_[i]);
                ::WaitForSingleObject(threads_[i], INFINITE);
            }
            close_handle(threads_[i]);
        }
        count_ = 0;
    }

private:
    PumpJob jobs_[3];
    HANDLE threads_[3] = {nullptr, nullptr, nullptr};
    int count_ = 0;
};

}  // namespace

std::expected<CapturedRun, error::IoError> run_captured(const ProcessSpec& spec, std::string_view input,
                                                 std::chrono::milliseconds limit, std::size_t keep) {
    auto child = Process::spawn(spec);
    if (!child) return std::unexpected(child.error());
    CapturedRun run;
    // Declared after `run`, so on every exit the threads are joined before the strings they append
    // to are destroyed.
    Pumps pumps;
    auto as_handle = [](std::intptr_t v) { return v == -1 ? nullptr : handle_of(v); };
    HANDLE in = as_handle(child->take_stdin().release());
    // With no input the pipe is closed here, so the child sees the end of its input at once and no
    // thread is spent on it.
    if (in != nullptr && input.empty()) {
        close_handle(in);
        in = nullptr;
    }
    pumps.start(in, nullptr, input);
    pumps.start(as_handle(child->take_stdout().release()), &run.stdout_bytes, {}, keep);
    pumps.start(as_handle(child->take_stderr().release()), &run.stderr_bytes, {}, keep);
    // INFINITE is excluded from the range because it would mean no limit at all; a negative limit
    // becomes 0, which only tests whether the child has ended.
    const auto ms = static_cast<DWORD>(std::clamp<std::int64_t>(limit.count(), 0, INFINITE - 1));
    const DWORD r = ::WaitForSingleObject(handle_of(child->native_handle()), ms);
    if (r == WAIT_TIMEOUT) {
        (void)child->kill();
        (void)child->wait();
        // The child is dead, so its own pipe ends are closed. A thread still blocked now is
        // waiting on some other holder and is cancelled without grace; what it has already read is
        // kept.
        pumps.finish(0);
        run.timed_out = true;
        run.truncated = pumps.truncated();
        return run;
    }
    auto status = child->wait();
    // The grace lets the threads collect output still in the pipes after the child has ended. The
    // strings and flags are complete only after this call.
    pumps.finish(100);
    if (!status) return std::unexpected(status.error());
    run.status = *status;
    run.truncated = pumps.truncated();
    return run;
}

}  // namespace platform
