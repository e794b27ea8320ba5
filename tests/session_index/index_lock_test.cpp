/*
 * Checks how opening, listing and updating the session index behave while another handle holds its
 * lock file. The tests take the lock through an open index or directly with hold_lock, run the
 * call under test and measure it with a steady clock. Lower time bounds show that the call really
 * waited, and the looser upper bounds leave room for a slow machine.
 */
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "platform/file.hpp"
#include "session_index/index_open.hpp"
#include "session_index/session_index.hpp"
#include "support/temp_dir.hpp"

using namespace session_index;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Shortens just the total wait, leaving the polling interval as it was, so a timeout can be tested
// without waiting five seconds.
SessionIndex short_wait_index(const std::filesystem::path& dir, std::chrono::milliseconds limit) {
    SessionIndex index = SessionIndex::in_dir(dir);
    index.lock_wait.limit = limit;
    return index;
}

// The lock lasts as long as the returned handle stays open, so the caller has to keep it in a
// variable. The file is created if needed, which lets a test take the lock before any index
// exists. An error and a lock held elsewhere both count as failure here.
platform::File hold_lock(const std::filesystem::path& lock_path) {
    auto file = platform::File::open(lock_path, platform::OpenMode::CreateOrOpen);
    EXPECT_TRUE(file);
    EXPECT_TRUE(file->try_lock_exclusive().value_or(false));
    return std::move(*file);
}

TEST(SessionIndexLock, DefaultsArePolledEvery50msForFiveSeconds) {
    session_index::LockWait wait;
    EXPECT_EQ(wait.limit, 5000ms);
    EXPECT_EQ(wait.poll, 50ms);
    EXPECT_EQ(SessionIndex::in_dir("/s").lock_wait.limit, 5000ms);
    EXPECT_EQ(SessionIndex::in_dir("/s").db_path, std::filesystem::path("/s/session-index.sqlite"));
    EXPECT_EQ(SessionIndex::in_dir("/s").lock_path, std::filesystem::path("/s/session-index.lock"));
}

TEST(SessionIndexLock, SecondOpenWaitsThenTimesOutWhileTheFirstIsOpen) {
    test_support::TempDir dir;
    auto index = short_wait_index(dir.path(), 300ms);
    {
        auto first = session_index::open_index(index);
        ASSERT_TRUE(first) << first.error().display();

        auto start = Clock::now();
        // Both opens come from the same process and thread, so the lock has to exclude a second
        // handle and not just a second process.
        auto second = session_index::open_index(index);
        auto waited = Clock::now() - start;
        ASSERT_FALSE(second);
        EXPECT_EQ(second.error().display(), "Session error: Timed out waiting for session index lock");
        EXPECT_GE(waited, 300ms);
        EXPECT_LT(waited, 2000ms);
    }
    // Once the first is closed (connection, then lock), the index opens at once.
    auto start = Clock::now();
    EXPECT_TRUE(session_index::open_index(index));
    EXPECT_LT(Clock::now() - start, 250ms);
}

TEST(SessionIndexLock, ListingTimesOutAndUpsertGivesUpSilentlyWhileAnotherHandleHoldsTheLock) {
    test_support::TempDir dir;
    auto index = short_wait_index(dir.path(), 200ms);
    ASSERT_TRUE(session_index::list_sessions(index));  // creates the files
    auto session_file = dir / "a.jsonl";
    test_support::write_file(session_file, index_fixtures::header_line("a") + "\n");
    {
        platform::File holder = hold_lock(index.lock_path);
        auto listed = session_index::list_sessions(index);
        ASSERT_FALSE(listed);
        EXPECT_EQ(listed.error().display(), "Session error: Timed out waiting for session index lock");

        auto start = Clock::now();
        // The update reports no result, so its failure shows only in the time spent and the absent
        // row. It takes the folder and not the index object, so the short limit is passed
        // separately.
        session_index::upsert_session(dir.path(), session_file, index_fixtures::header("a"), 1, std::nullopt,
                                      index.lock_wait);
        EXPECT_GE(Clock::now() - start, 200ms);
    }
    auto rows = session_index::list_sessions(index);
    ASSERT_TRUE(rows);
    // The file for "a" is on disk but was never indexed: listing an existing index does not pick
    // it up from the folder.
    EXPECT_TRUE(rows->empty());
}

TEST(SessionIndexLock, WaitingOpenSucceedsOnceTheHolderLetsGo) {
    test_support::TempDir dir;
    auto index = short_wait_index(dir.path(), 3000ms);
    ASSERT_TRUE(session_index::list_sessions(index));
    platform::File holder = hold_lock(index.lock_path);
    std::thread releaser([&] {
        std::this_thread::sleep_for(200ms);
        (void)holder.unlock();
    });
    auto start = Clock::now();
    auto listed = session_index::list_sessions(index);
    auto waited = Clock::now() - start;
    // Joined before the assertion, since a fatal failure returns at once and destroying a thread
    // that is still joinable ends the program.
    releaser.join();
    ASSERT_TRUE(listed) << listed.error().display();
    // The thread may begin its 200 ms sleep before the clock is read, so the bound allows 50 ms
    // less. The upper bound lies below the 3000 ms limit, which shows that the release ended the
    // wait.
    EXPECT_GE(waited, 150ms);
    EXPECT_LT(waited, 2000ms);
}

TEST(SessionIndexLock, DefaultLimitIsAboutFiveSeconds) {
    test_support::TempDir dir;
    auto index = SessionIndex::in_dir(dir.path());
    std::filesystem::create_directories(dir.path());
    // No index has been opened in this folder yet, so this call creates the lock file and the
    // listing is blocked on its very first open.
    platform::File holder = hold_lock(index.lock_path);
    auto start = Clock::now();
    auto listed = session_index::list_sessions(index);
    auto waited = Clock::now() - start;
    ASSERT_FALSE(listed);
    EXPECT_EQ(listed.error().display(), "Session error: Timed out waiting for session index lock");
    // Uses the real default, so this test takes at least five seconds to run.
    EXPECT_GE(waited, 5000ms);
    EXPECT_LT(waited, 6500ms);
}

}  // namespace
