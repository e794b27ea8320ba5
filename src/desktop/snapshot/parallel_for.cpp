/*
 * Spreads indexed work over helper threads and the caller through one shared atomic counter, so a
 * slow index holds up only the thread that took it.
 */
#include "desktop/snapshot/parallel_for.hpp"

#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/thread.hpp"

namespace desktop {

void parallel_for(std::size_t count, std::size_t workers, const std::function<void(std::size_t)>& body) {
    std::atomic<std::size_t> next{0};
    auto drain = [&] {
        for (std::size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) body(i);
    };
    std::vector<platform::Thread> helpers;
    // With count 3 and workers 8 this is 3: two helpers plus the caller.
    const std::size_t wanted = std::min(count, std::max<std::size_t>(workers, 1));
    for (std::size_t t = 1; t < wanted; ++t) {
        auto thread = platform::Thread::start(drain);
        if (!thread) break;
        helpers.push_back(std::move(*thread));
    }
    drain();
    // Helpers use the local counter by reference, so they must finish before it goes away.
    for (auto& helper : helpers) (void)helper.join();
}

std::size_t load_workers() { return std::clamp<std::size_t>(platform::logical_processors(), 1, 8); }

}  // namespace desktop
