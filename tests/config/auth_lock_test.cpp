/*
 * Tests the lock that guards the auth file: the name of the lock file, the pause between tries,
 * and how shared and exclusive holders affect each other. Several tests open a second handle in
 * the same process to stand in for another user of the file. The timed ones then run loads and
 * saves against that handle and check both the result and the time spent.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "config/auth_lock.hpp"
#include "config/auth_storage.hpp"
#include "config/auth_fixture.hpp"
#include "platform/environment.hpp"

using namespace config;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using auth_test::AuthStoreTest;
using test_support::read_file;

TEST(AuthLockFile, NameFollowsTheFileName) {
    struct Case {
        fs::path auth;
        fs::path lock;
    };
    // The suffix follows the full name, so a.b.c keeps its last part and a leading dot starts no
    // extension. Unreadable text before the extension is kept; only an unreadable extension gives
    // way to "lock".
    const Case cases[] = {
        {"/x/auth.json", "/x/auth.json.lock"},
        {"/x/creds", "/x/creds.lock"},
        {"/x/.credentials", "/x/.credentials.lock"},
        {"/x/a.b.c", "/x/a.b.c.lock"},
#ifdef _WIN32
        // An extension that is not valid Unicode is replaced: an unpaired surrogate here.
        {fs::path(L"/x/auth.\xD800"), "/x/auth.lock"},
        {fs::path(L"/x/\xD800.json"), fs::path(L"/x/\xD800.json.lock")},
#else
        {"/x/auth.\xff\xfe", "/x/auth.lock"},  // an extension that is not UTF-8 is replaced
        {"/x/\xff.json", "/x/\xff.json.lock"},
#endif
        {"auth.json", "auth.json.lock"},
    };
    for (const auto& c : cases) EXPECT_EQ(config::lock_file_path(c.auth), c.lock) << platform::path_to_utf8(c.auth);
}

TEST(AuthLockFile, BackoffPauseStaysWithinItsDoublingBounds) {
    struct Case {
        unsigned refusals;
        std::int64_t low, high;
    };
    // The lower bound is 5 ms doubled once per refusal, and the upper bound is twice the lower.
    // Growth stops at five refusals, 5 * 32 = 160, so a count of four billion must give the same
    // range.
    const Case cases[] = {{0, 5, 10}, {1, 10, 20}, {2, 20, 40}, {3, 40, 80}, {4, 80, 160}, {5, 160, 320},
                          {6, 160, 320}, {4'000'000'000u, 160, 320}};
    for (const auto& c : cases) {
        for (std::int64_t ns : {0LL, 1LL, 7'000'000LL, 999'999'999LL, 1'234'567'891LL, -5LL}) {
            const auto pause = config::backoff_pause(c.refusals, std::chrono::nanoseconds(ns)).count();
            EXPECT_GE(pause, c.low) << c.refusals << " " << ns;
            EXPECT_LE(pause, c.high) << c.refusals << " " << ns;
        }
    }
    // Both bounds are reached: s mod (d + 1) spans 0..d.
    EXPECT_EQ(config::backoff_pause(0, 0ns).count(), 5);
    // With no refusals d is 5, so 5 mod 6 adds 5 to the base of 5. On the next line d is 160, and
    // 160 mod 161 adds 160 for a total of 320.
    EXPECT_EQ(config::backoff_pause(0, 5ns).count(), 10);
    EXPECT_EQ(config::backoff_pause(5, 160ns).count(), 320);
}

TEST_F(AuthStoreTest, TwoHandlesInOneProcessExcludeEachOther) {
    auto a = config::open_lock_file(auth);
    auto b = config::open_lock_file(auth);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(fs::exists(dir / "agent" / "auth.json.lock"));

    ASSERT_EQ(a->try_lock_shared(), true);
    EXPECT_EQ(b->try_lock_shared(), true) << "shared locks coexist";
    // The second handle gives up its own shared lock first, so the refusal that follows can only
    // come from the first handle.
    ASSERT_TRUE(b->unlock());
    EXPECT_EQ(b->try_lock_exclusive(), false) << "exclusive refused while shared held";
    ASSERT_TRUE(a->unlock());

    ASSERT_EQ(a->try_lock_exclusive(), true);
    EXPECT_EQ(b->try_lock_shared(), false);
    EXPECT_EQ(b->try_lock_exclusive(), false);
    ASSERT_TRUE(a->unlock());
    EXPECT_EQ(b->try_lock_exclusive(), true);
}

TEST_F(AuthStoreTest, LockWaitTimesOutAtTheCallersLimit) {
    // Runs before the lock is taken, since this call needs the lock too. It also leaves bytes to
    // compare at the end.
    ASSERT_TRUE(AuthStorage::store_api_key(auth, "openai", "sk"));
    const auto before = read_file(auth);
    auto holder = config::open_lock_file(auth);
    ASSERT_TRUE(holder);
    ASSERT_EQ(holder->try_lock_exclusive(), true);

    const auto start = std::chrono::steady_clock::now();
    auto loaded = AuthStorage::load(auth, 60ms);
    const auto waited = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().display(), "Authentication error: Timed out waiting for auth lock");
    // The lower bound shows that the load used its full limit before giving up. The upper one is
    // wide, to allow for a slow machine.
    EXPECT_GE(waited, 60ms);
    EXPECT_LT(waited, 2s);

    AuthStorage store;
    store.path = auth;
    auto saved = store.save(40ms);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().text(), "Timed out waiting for auth lock");
    auto stored = AuthStorage::store_api_key(auth, "groq", "gsk", 40ms);
    ASSERT_FALSE(stored);
    EXPECT_EQ(stored.error().text(), "Timed out waiting for auth lock");
    EXPECT_EQ(read_file(auth), before);
}

TEST_F(AuthStoreTest, SaveWaitsForReadersAndThenSucceeds) {
    auto reader = config::open_lock_file(auth);
    ASSERT_TRUE(reader);
    ASSERT_EQ(reader->try_lock_shared(), true);
    // A shared lock is enough to hold up a save, which needs the file to itself. The clock below
    // starts after this thread does, so part of the 50 ms may already be gone; hence the check for
    // only 40 ms.
    std::thread release([&] {
        std::this_thread::sleep_for(50ms);
        (void)reader->unlock();
    });
    AuthStorage store;
    store.path = auth;
    store.credentials.insert_or_assign("openai", AuthCredential{AuthCredential::ApiKey{"sk"}});
    const auto start = std::chrono::steady_clock::now();
    auto saved = store.save(5s);
    const auto waited = std::chrono::steady_clock::now() - start;
    // Joined before the first assertion: a failing ASSERT returns from the test, and destroying a
    // thread that is still joinable ends the program.
    release.join();
    ASSERT_TRUE(saved) << saved.error().display();
    EXPECT_GE(waited, 40ms);
    auto loaded = AuthStorage::load(auth, 1s);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->api_key("openai"), "sk");
}

TEST_F(AuthStoreTest, ALoadHoldsNoLockAfterwards) {
    ASSERT_TRUE(AuthStorage::store_api_key(auth, "openai", "sk"));
    auto store = AuthStorage::load(auth);
    ASSERT_TRUE(store);
    auto probe = config::open_lock_file(auth);
    ASSERT_TRUE(probe);
    // An exclusive try would be refused even by a leftover shared lock, so success shows that the
    // load let go while its store is still alive.
    EXPECT_EQ(probe->try_lock_exclusive(), true);
}

TEST_F(AuthStoreTest, LockFileInAnUncreatableDirectoryIsAnIoError) {
    // A plain file stands where a folder is needed, so "sub" can't be created below it.
    test_support::write_file(dir / "blocker", "x");
    auto lock = config::open_lock_file(dir / "blocker" / "sub" / "auth.json");
    ASSERT_FALSE(lock);
    EXPECT_EQ(lock.error().kind(), error::Error::Kind::Io);
}

}  // namespace
