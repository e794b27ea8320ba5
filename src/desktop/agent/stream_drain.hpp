#pragma once

// Reads one of an agent's output streams to its end on a thread of its own, so a child
// that writes a lot there can never block on a full pipe while the desktop waits for
// something else.

#include <memory>
#include <string>

#include "platform/process.hpp"
#include "platform/thread.hpp"

namespace desktop::agent {

class StreamDrain {
public:
    enum class Keep { Text, Nothing };

    StreamDrain() = default;
    // Starts reading `pipe`. With Keep::Text the start and the end of the stream are kept
    // (64 KiB of each; a shorter stream whole). When no thread can be started the stream
    // is read by `finish` instead.
    static StreamDrain start(platform::PipeReader pipe, Keep keep);

    StreamDrain(StreamDrain&&) noexcept = default;
    StreamDrain& operator=(StreamDrain&&) noexcept = default;
    StreamDrain(const StreamDrain&) = delete;
    StreamDrain& operator=(const StreamDrain&) = delete;
    // Without `finish`, the reading thread runs on by itself until the stream ends.
    ~StreamDrain();

    // Waits for the end of the stream and gives what was kept: the text read, with the
    // middle of a long stream left out; empty when nothing was kept, the stream was not
    // valid UTF-8 or its first read failed.
    std::string finish();

    struct State;

private:
    std::shared_ptr<State> state_;
    platform::Thread thread_;
};

}  // namespace desktop::agent
