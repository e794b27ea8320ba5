/*
 * Checks that a store can be held by one user at a time within the process. The first two tests
 * take StoreLock directly from two threads, and the last one runs many opens that rewrite the same
 * index, which works only if those rebuilds do not overlap.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "session_store_v2/session_store_v2.hpp"
#include "session_store_v2/store_lock.hpp"
#include "store_writer.hpp"
#include "support/temp_dir.hpp"

using namespace session_store_v2;

namespace {

using test_support::TempDir;

TEST(StoreLock, SecondHolderOfTheSameStoreWaits) {
    TempDir dir;
    std::filesystem::create_directories(dir / "s.v2");
    auto first = session_store_v2::StoreLock::acquire(dir / "s.v2");
    ASSERT_TRUE(first.has_value());
    std::atomic<bool> acquired = false;
    std::thread other([&] {
        // Another spelling of the same directory shares the lock.
        auto second = session_store_v2::StoreLock::acquire(dir / "s.v2" / ".." / "s.v2");
        acquired = second.has_value();
    });
    // Gives the other thread time to reach acquire while the first lock is still held.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(acquired.load());
    { auto release = std::move(*first); }
    // The block above moves the lock into a local that dies at its closing brace. That release
    // must come before the join, or both threads would wait for ever.
    other.join();
    EXPECT_TRUE(acquired.load());
}

TEST(StoreLock, DifferentStoresDoNotWait) {
    TempDir dir;
    std::filesystem::create_directories(dir / "a.v2");
    std::filesystem::create_directories(dir / "b.v2");
    auto a = session_store_v2::StoreLock::acquire(dir / "a.v2");
    ASSERT_TRUE(a.has_value());
    std::thread other([&] { EXPECT_TRUE(session_store_v2::StoreLock::acquire(dir / "b.v2").has_value()); });
    // The lock on a.v2 is still held here, so the join returns only if b.v2 has a lock of its own.
    other.join();
}

TEST(StoreLock, ConcurrentOpensThatRebuildEveryTimeAllSucceed) {
    TempDir dir;
    store_test::StoreWriter writer(dir / "s.v2");
    // Only a torn first frame: every read-only open finds the index stale, rebuilds
    // it through the fixed temporary name and leaves the segment as it is.
    writer.append_raw(1, "{\"schema\":");
    std::atomic<int> failures = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 25; ++i)
                if (!SessionStoreV2::open(writer.root()).has_value()) ++failures;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(test_support::read_file(writer.segment(1)), "{\"schema\":");
}

}  // namespace
