#include <gtest/gtest.h>

#include <chrono>

#include "session/jsonl_reader.hpp"
#include "session/session_file_lock.hpp"
#include "support/temp_dir.hpp"

#ifndef _WIN32  // FIFOs are POSIX only

#include "support/child_process.hpp"

namespace {

using namespace std::chrono_literals;

// A FIFO where the session file should be: each call fails at once with a clear text.
TEST(SessionSpecialFiles, ReaderAndAppenderRefuseAFifo) {
    test_support::TempDir dir;
    const auto fifo = dir / "s.jsonl";
    test_support::make_fifo(fifo);
    const auto read = test_support::run_in_child([&] { return test_support::refusal_code(session::open_jsonl(fifo)); }, 3s);
    ASSERT_TRUE(read.has_value()) << "open_jsonl blocked on a FIFO";
    EXPECT_EQ(*read, 0);
    const auto append = test_support::run_in_child(
        [&] { return test_support::refusal_code(session::append_under_file_lock(fifo, "{}\n")); }, 3s);
    ASSERT_TRUE(append.has_value()) << "append blocked on a FIFO";
    EXPECT_EQ(*append, 0);
}

}  // namespace

#endif
