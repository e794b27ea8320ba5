/*
 * Moves, closes and drains pipe ends and moves child processes. Each handle has one owner, and -1
 * marks an object without one, so a moved-from object leaves the handle to its new owner.
 */
#include "platform/process.hpp"

namespace platform {

PipeReader& PipeReader::operator=(PipeReader&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}

PipeReader::~PipeReader() { close(); }

std::expected<std::string, error::IoError> PipeReader::read_to_end() {
    std::string out;
    char buffer[8192];
    for (;;) {
        // One read gives what has arrived, at most 8192 bytes, so only 0 ends the loop. An error
        // discards the text gathered so far.
        auto n = read(buffer, sizeof buffer);
        if (!n) return std::unexpected(n.error());
        if (*n == 0) return out;
        out.append(buffer, *n);
    }
}

PipeWriter& PipeWriter::operator=(PipeWriter&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}

PipeWriter::~PipeWriter() { close(); }

Process::Process(Process&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)),
      id_(std::exchange(other.id_, 0)),
      stdin_(std::move(other.stdin_)),
      stdout_(std::move(other.stdout_)),
      stderr_(std::move(other.stderr_)) {}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        // The child held until now is dropped first, since its handle is overwritten next.
        drop();
        handle_ = std::exchange(other.handle_, -1);
        id_ = std::exchange(other.id_, 0);
        stdin_ = std::move(other.stdin_);
        stdout_ = std::move(other.stdout_);
        stderr_ = std::move(other.stderr_);
    }
    return *this;
}

Process::~Process() { drop(); }

}  // namespace platform
