/*
 * Keeps a mutex-guarded table from token to optional session: begin adds an entry, set_session
 * fills it and end removes it, while sessions takes a copy for readers.
 */
#include "desktop/app/live_runs.hpp"

#include <algorithm>

namespace desktop {

LiveRuns::Token LiveRuns::begin(std::optional<std::string> session) {
    std::lock_guard lock(mutex_);
    const Token token = next_++;
    runs_.emplace(token, std::move(session));
    return token;
}

void LiveRuns::set_session(Token token, std::string session) {
    std::lock_guard lock(mutex_);
    if (auto it = runs_.find(token); it != runs_.end()) it->second = std::move(session);
}

void LiveRuns::end(Token token) {
    std::lock_guard lock(mutex_);
    runs_.erase(token);
}

std::vector<std::string> LiveRuns::sessions() const {
    std::vector<std::string> out;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [token, session] : runs_)
            if (session) out.push_back(*session);
    }
    // Runs on b, a, none and b give a, b; unique drops only neighbours, so the sort must come
    // first.
    std::ranges::sort(out);
    auto dup = std::ranges::unique(out);
    out.erase(dup.begin(), dup.end());
    return out;
}

}  // namespace desktop
