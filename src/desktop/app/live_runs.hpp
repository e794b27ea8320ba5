#pragma once

// The agent runs this desktop is following: a prompt exchange waiting for its answer, or the
// watcher of an accepted run until its child has exited. Reloads report the sessions of these
// runs so that update polls a session only while something can still write to it.
// Thread-safe: tasks and watcher threads change it, reload tasks read it.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace desktop {

class LiveRuns {
public:
    using Token = std::uint64_t;

    // A run begins, on `session` when it is known already.
    Token begin(std::optional<std::string> session);
    // The session the agent named for the run; ignored once the run has ended.
    void set_session(Token token, std::string session);
    // The run is over; later calls with the token do nothing.
    void end(Token token);

    // The sessions of the runs still going, each once, in text order.
    std::vector<std::string> sessions() const;

private:
    mutable std::mutex mutex_;
    Token next_ = 1;
    std::map<Token, std::optional<std::string>> runs_;
};

}  // namespace desktop
