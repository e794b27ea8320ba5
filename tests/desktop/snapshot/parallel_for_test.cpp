/*
 * Checks that parallel_for runs its callback once per index, for worker counts from zero to far
 * above the item count, and that several workers really overlap in time.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "desktop/snapshot/parallel_for.hpp"

namespace {

TEST(ParallelFor, CallsEveryIndexExactlyOnce) {
    for (std::size_t workers : {0u, 1u, 3u, 8u, 64u}) {
        for (std::size_t count : {0u, 1u, 5u, 100u}) {
            std::vector<std::atomic<int>> hits(count);
            desktop::parallel_for(count, workers, [&](std::size_t i) { hits[i].fetch_add(1); });
            for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(hits[i].load(), 1) << workers << " " << count << " " << i;
        }
    }
}

TEST(ParallelFor, UsesMoreThanOneThreadWhenAsked) {
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    desktop::parallel_for(4, 4, [&](std::size_t) {
        const int now = inside.fetch_add(1) + 1;
        int seen = most.load();
        // A failed exchange reloads seen, so the loop ends once most is at least now.
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        // Holds each call inside long enough for another to enter; quick calls might never
        // overlap.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        inside.fetch_sub(1);
    });
    EXPECT_GT(most.load(), 1);
}

}  // namespace
