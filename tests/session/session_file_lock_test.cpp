/*
 * Exercises appending to a session file under an exclusive lock: the pause between lock attempts,
 * the bytes added on success, and the file's state after a failure. The append tests work in their
 * own temporary directory and look at the file itself afterwards, since an error result alone
 * would not reveal a partial write. A second handle on the same file plays the competing holder.
 */
#include <gtest/gtest.h>

#include <csignal>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/file.hpp"
#include "session/session_file_lock.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace std::chrono_literals;

TEST(LockRetryPause, LiesBetweenHalfAndAllOfTheDoubledStep) {
    struct Case {
        unsigned attempt;
        long lo, hi;
    };
    // The full step is 10 doubled once per attempt and capped at 320, and the pause may drop to
    // half of it. Attempt 4 gives 10 * 16 = 160, so 80 to 160; attempts 5 and 9 both hit the cap.
    const Case cases[] = {{0, 5, 10}, {1, 10, 20}, {4, 80, 160}, {5, 160, 320}, {9, 160, 320}};
    for (const auto& c : cases)
        for (auto ns : {0ns, 3ns, 999'999'999ns, 1'234'567'891ns}) {
            const auto pause = session::lock_retry_pause(c.attempt, ns).count();
            EXPECT_GE(pause, c.lo);
            EXPECT_LE(pause, c.hi);
        }
}

TEST(AppendUnderFileLock, AppendsToTheEndOfAnExistingFile) {
    test_support::TempDir dir;
    const auto path = dir / "s.jsonl";
    test_support::write_file(path, "header\n");
    ASSERT_TRUE(session::append_under_file_lock(path, "a\nb\n"));
    EXPECT_EQ(test_support::read_file(path), "header\na\nb\n");
}

TEST(AppendUnderFileLock, MissingFileFailsWithoutCreatingIt) {
    test_support::TempDir dir;
    const auto path = dir / "gone.jsonl";
    auto r = session::append_under_file_lock(path, "x\n");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), error::Error::Kind::Io);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(AppendUnderFileLock, WaitsForAnotherHolderAndTimesOutAfterTheLimit) {
    test_support::TempDir dir;
    const auto path = dir / "s.jsonl";
    test_support::write_file(path, "h\n");
    auto holder = platform::File::open(path, platform::OpenMode::ReadWrite);
    ASSERT_TRUE(holder);
    // The lock has to conflict between two handles of one process, otherwise the append below
    // would not wait.
    ASSERT_EQ(holder->try_lock_exclusive(), true);

    // Released after a while: the append gets through after some pauses.
    std::thread release([&] {
        std::this_thread::sleep_for(300ms);
        (void)holder->unlock();
    });
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(session::append_under_file_lock(path, "e\n", {.lock_limit = 5s}));
    // The bound is 50ms below the holder's sleep because the clock starts after the thread does.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 250ms);
    // Joining ensures the unlock has finished before the same handle locks again below.
    release.join();
    EXPECT_EQ(test_support::read_file(path), "h\ne\n");

    // Held throughout: the append gives up with the timeout text and writes nothing.
    ASSERT_EQ(holder->try_lock_exclusive(), true);
    auto r = session::append_under_file_lock(path, "late\n", {.lock_limit = 200ms});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), "Session error: Timed out waiting for session file lock: " + path.string());
    EXPECT_EQ(test_support::read_file(path), "h\ne\n");
}

#ifndef _WIN32  // file size limits are POSIX only
TEST(AppendUnderFileLock, AFailedWriteLeavesTheFileByteIdentical) {
    test_support::TempDir dir;
    const auto path = dir / "s.jsonl";
    const std::string before = "{\"type\":\"session\"}\n{\"a\":1}\n";
    test_support::write_file(path, before);

    // Let the file grow by only a few bytes: the write stops part-way (a full disk).
    auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // The file holds 27 bytes, so growth stops at 32, inside the appended line. Only the soft
    // limit moves, which lets the old value be put back.
    small.rlim_cur = before.size() + 5;
    setrlimit(RLIMIT_FSIZE, &small);
    auto r = session::append_under_file_lock(path, "{\"entry\":\"much longer than five bytes\"}\n");
    // The limit covers the whole process, so it is restored before any assertion can leave the
    // test early.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous_handler);

    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), error::Error::Kind::Io);
    EXPECT_EQ(test_support::read_file(path), before);
}
#endif

}  // namespace
