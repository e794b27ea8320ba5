/*
 * Runs small bodies on platform::Thread, passes values through the two ends of a OneShot, and
 * checks the processor count. Results written by a thread are read only after join() or receive()
 * has waited for it. A failure inside a thread shows up in the result of join(), and a channel
 * whose other end is gone shows up in the result of receive() or send(), so neither side is left
 * waiting.
 */
#include <gtest/gtest.h>

#ifdef __linux__
#include <sched.h>
#endif

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "platform/one_shot.hpp"
#include "platform/thread.hpp"

namespace {

TEST(Thread, RunsTheBodyWithTheRequestedStackAndJoins) {
    std::atomic<int> ran{0};
    // The body holds ran by reference, so the thread must be joined before this scope ends.
    auto t = platform::Thread::start([&] {
        // Touch well over the 1 MiB a default-sized thread might have left.
        volatile char big[1536 * 1024];
        // Writing the first and the last byte makes the stack reach across all 1.5 MiB, and
        // volatile keeps both writes. The sum 1 + 1 gives the 2 expected below.
        big[0] = 1;
        big[sizeof big - 1] = 1;
        ran = big[0] + big[sizeof big - 1];
    });
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->join());
    EXPECT_EQ(ran, 2);
    EXPECT_FALSE(t->joinable());
}

TEST(Thread, AnExceptionBecomesTheJoinResultInsteadOfEndingTheProcess) {
    auto t = platform::Thread::start([] { throw std::runtime_error("worker failed"); });
    ASSERT_TRUE(t);
    auto r = t->join();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "worker failed");

    // An int carries no message to pass on, so join() reports a fixed text instead of what().
    auto odd = platform::Thread::start([] { throw 42; });
    EXPECT_EQ(odd->join().error(), "unknown panic payload");
}

TEST(Thread, SmallStacksDetachAndTheProcessorCount) {
    std::atomic<int> ran{0};
    auto small = platform::Thread::start([&] { ran += 1; }, 64 * 1024);
    ASSERT_TRUE(small);
    EXPECT_TRUE(small->join());

    auto [tx, rx] = platform::OneShot<int>::make();
    // The sender is moved into the body, so the detached thread refers to nothing on this stack
    // frame. It can no longer be joined, and the received 5 is the proof that it ran.
    auto detached = platform::Thread::start([tx = std::move(tx)]() mutable { tx.send(5); });
    ASSERT_TRUE(detached);
    detached->detach();
    EXPECT_FALSE(detached->joinable());
    EXPECT_EQ(rx.receive(), 5);
    EXPECT_EQ(ran, 1);

    EXPECT_GE(platform::logical_processors(), 1u);
}

// A first query that answers 0 (GetActiveProcessorCount did, in a chroot without /sys)
// falls back to the next; the count is never 0.
TEST(Thread, TheProcessorCountFallsBackAndIsNeverZero) {
    // Either system query may answer 0 here; the count is at least 1 all the same.
    const auto system = platform::system_processor_queries();
    // The unary plus turns each lambda into a plain function pointer.
    const auto zero = +[]() -> std::size_t { return 0; };
    const auto three = +[]() -> std::size_t { return 3; };
    const auto five = +[]() -> std::size_t { return 5; };
    // The real fallback query may itself answer 0, so the expected value is raised to 1 in the
    // same way.
    EXPECT_EQ(platform::logical_processors({zero, system.fallback}), std::max<std::size_t>(system.fallback(), 1));
    EXPECT_EQ(platform::logical_processors({zero, five}), 5u);
    // A first answer other than 0 wins even when the second is larger: 3 and 5 give 3.
    EXPECT_EQ(platform::logical_processors({three, five}), 3u);
    EXPECT_EQ(platform::logical_processors({three, zero}), 3u);
    EXPECT_EQ(platform::logical_processors({zero, zero}), 1u);
    EXPECT_EQ(platform::logical_processors(), platform::logical_processors(system));
    EXPECT_GE(platform::logical_processors(), 1u);
}

#ifdef __linux__
// Pinned to one processor (as taskset does), the count follows the pin, not the machine.
TEST(Thread, LogicalProcessorsFollowTheAffinity) {
    cpu_set_t before;
    ASSERT_EQ(::sched_getaffinity(0, sizeof before, &before), 0);
    // The processor is picked from the current mask, because processor 0 may be outside it and
    // pinning to a processor that is not allowed fails.
    int first = 0;
    while (!CPU_ISSET(first, &before)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    const auto pinned = platform::logical_processors();
    // The old mask goes back before the count is checked, so a wrong count does not leave later
    // tests pinned.
    ASSERT_EQ(::sched_setaffinity(0, sizeof before, &before), 0);
    EXPECT_EQ(pinned, 1u);
    EXPECT_EQ(platform::logical_processors(), static_cast<std::size_t>(CPU_COUNT(&before)));
}
#endif

TEST(OneShot, DeliversOneValueAcrossThreads) {
    auto [tx, rx] = platform::OneShot<int>::make();
    auto t = platform::Thread::start([tx = std::move(tx)]() mutable { tx.send(7); });
    ASSERT_TRUE(t);
    EXPECT_EQ(rx.receive(), 7);
}

TEST(OneShot, ReceiverSeesASenderThatLeftWithoutSending) {
    auto [tx, rx] = platform::OneShot<int>::make();
    { auto gone = std::move(tx); }
    // The inner scope destroyed the sender, so receive() returns without a value instead of
    // waiting.
    EXPECT_EQ(rx.receive(), std::nullopt);
}

TEST(OneShot, ReplacingAnEndOfAChannelClosesThatChannel) {
    auto [tx1, rx1] = platform::OneShot<int>::make();
    auto [tx2, rx2] = platform::OneShot<int>::make();
    tx1 = std::move(tx2);  // the first channel's sender is gone
    EXPECT_EQ(rx1.receive(), std::nullopt);
    // After the move tx1 is the sender of the second channel, so its value arrives at rx2.
    EXPECT_TRUE(tx1.send(3));
    EXPECT_EQ(rx2.receive(), 3);

    auto [tx3, rx3] = platform::OneShot<int>::make();
    auto [tx4, rx4] = platform::OneShot<int>::make();
    rx3 = std::move(rx4);  // nobody waits on the third channel any more
    EXPECT_FALSE(tx3.send(1));
    EXPECT_TRUE(tx4.send(4));
    EXPECT_EQ(rx3.receive(), 4);
}

TEST(OneShot, SenderLearnsThatNobodyWaits) {
    auto [tx, rx] = platform::OneShot<int>::make();
    { auto gone = std::move(rx); }
    EXPECT_FALSE(tx.send(1));
}

}  // namespace
