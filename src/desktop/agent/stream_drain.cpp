/*
 * Reads a pipe to its end on a background thread and hands back the kept text on `finish`. The
 * thread and the drain share one `State`: `run` reads chunks, `take` sorts them into head and
 * tail, and `text` joins the two. No lock guards the buffers, so they may be read only once the
 * thread has been joined.
 */
#include "desktop/agent/stream_drain.hpp"

#include <array>

#include "text/utf8.hpp"

namespace desktop::agent {

// Held by both the drain and the thread's lambda, so after the destructor detaches the thread the
// pipe and buffers live until `run` returns.
struct StreamDrain::State {
    static constexpr std::size_t kKeep = 64 * 1024;

    platform::PipeReader pipe;
    Keep keep = Keep::Nothing;
    std::string head;
    std::string tail;  // the last bytes once the head is full
    bool cut = false;  // bytes between head and tail were dropped

    void take(const char* data, std::size_t size) {
        if (keep == Keep::Nothing) return;
        // The head fills first: with 60 KiB held, an 8 KiB chunk gives it 4 KiB and the tail the
        // other 4 KiB.
        const std::size_t to_head = std::min(size, kKeep - std::min(kKeep, head.size()));
        head.append(data, to_head);
        tail.append(data + to_head, size - to_head);
        // Trimming waits until the tail passes 128 KiB and then cuts it to 64 KiB, so bytes are
        // not shifted on every read; a stream of up to 192 KiB loses nothing.
        if (tail.size() > 2 * kKeep) {
            tail.erase(0, tail.size() - kKeep);
            cut = true;
        }
    }

    void run() {
        std::array<char, 8192> buffer{};
        while (true) {
            auto got = pipe.read(buffer.data(), buffer.size());
            if (!got || *got == 0) break;
            take(buffer.data(), *got);
        }
        pipe.close();
    }

    std::string text() const {
        if (!cut) {
            std::string all = head + tail;
            return text::is_valid_utf8(all) ? all : std::string();
        }
        // Cut at character boundaries: the head loses a partial last character, the
        // tail its leading continuation bytes.
        std::string_view first = head;
        std::size_t end = first.size();
        while (end > 0 && (static_cast<unsigned char>(first[end - 1]) & 0xC0) == 0x80) --end;
        if (end > 0 && static_cast<unsigned char>(first[end - 1]) >= 0xC0) --end;
        std::string_view last = tail;
        while (!last.empty() && (static_cast<unsigned char>(last.front()) & 0xC0) == 0x80) last.remove_prefix(1);
        if (!text::is_valid_utf8(first.substr(0, end)) || !text::is_valid_utf8(last)) return {};
        std::string out(first.substr(0, end));
        out += last;
        return out;
    }
};

StreamDrain StreamDrain::start(platform::PipeReader pipe, Keep keep) {
    StreamDrain drain;
    drain.state_ = std::make_shared<State>();
    drain.state_->pipe = std::move(pipe);
    drain.state_->keep = keep;
    auto thread = platform::Thread::start([state = drain.state_] { state->run(); });
    if (thread) drain.thread_ = std::move(*thread);
    return drain;
}

StreamDrain::~StreamDrain() {
    if (thread_.joinable()) thread_.detach();
}

std::string StreamDrain::finish() {
    if (!state_) return {};
    if (thread_.joinable())
        (void)thread_.join();
    else
        state_->run();
    std::string out = state_->text();
    // Dropping the state makes a second `finish` return an empty text at its first check.
    state_.reset();
    return out;
}

}  // namespace desktop::agent
