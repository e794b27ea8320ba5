/*
 * Checks atomic replacement, locking between handles, opening for reading and bounded reads of a
 * file's start, on real files in a TempDir. The replacement cases look at the target and also
 * count the directory's entries, since a leftover temporary file shows up there. The reading cases
 * cover special and missing paths too, where a refusal has to come back at once as an error.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/atomic_file.hpp"
#include "platform/file.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

TEST(ReplaceFileAtomically, WritesNewContentAndLeavesNoTempFile) {
    test_support::TempDir dir;
    const auto target = dir / "settings.json";
    test_support::write_file(target, "old");
    ASSERT_TRUE(platform::replace_file_atomically(target, "new content", {.mode_bits = 0600}));
    EXPECT_EQ(test_support::read_file(target), "new content");
#ifndef _WIN32  // mode bits are POSIX only
    // The result carries the requested 0600, not the mode the old file had. The mask leaves out
    // file type and unknown bits.
    EXPECT_EQ((fs::status(target).permissions() & fs::perms::all), fs::perms::owner_read | fs::perms::owner_write);
#endif
    // One entry means the target alone; a forgotten temporary file would make it two.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(ReplaceFileAtomically, FailedRenameKeepsTheTargetAndRemovesTheTemp) {
    test_support::TempDir dir;
    // A non-empty directory cannot be replaced by a file.
    const auto target = dir / "busy";
    fs::create_directories(target / "inside");
    auto r = platform::replace_file_atomically(target, "x");
    ASSERT_FALSE(r);
    EXPECT_TRUE(fs::is_directory(target / "inside"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// The lock must belong to the open handle. Classic POSIX record locks belong to the process, so
// with them the second handle would get the lock as well.
TEST(FileLock, TwoHandlesInOneProcessExcludeEachOther) {
    test_support::TempDir dir;
    const auto path = dir / "x.lock";
    auto a = platform::File::open(path, platform::OpenMode::CreateOrOpen);
    auto b = platform::File::open(path, platform::OpenMode::CreateOrOpen);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->try_lock_exclusive(), true);
    EXPECT_EQ(b->try_lock_exclusive(), false);
    EXPECT_EQ(b->try_lock_shared(), false);
    ASSERT_TRUE(a->unlock());
    // Once the exclusive lock is gone, both handles can hold a shared one together.
    EXPECT_EQ(b->try_lock_shared(), true);
    EXPECT_EQ(a->try_lock_shared(), true);
    // Raising a shared lock to an exclusive one fails while the other handle still has its shared
    // lock.
    EXPECT_EQ(a->try_lock_exclusive(), false);
}

}  // namespace

namespace {

TEST(FileOpenForReading, ReadsARegularFileAndRefusesAFifoWithoutWaiting) {
    test_support::TempDir dir;
    test_support::write_file(dir / "plain", "abc");
    auto plain = platform::File::open(dir / "plain", platform::OpenMode::Read);
    ASSERT_TRUE(plain);
    char buffer[8];
    auto n = plain->read(buffer, sizeof buffer);
    ASSERT_TRUE(n);
    EXPECT_EQ(std::string_view(buffer, *n), "abc");

#ifndef _WIN32
    const auto fifo = dir / "fifo";
    ASSERT_EQ(std::system(("mkfifo '" + fifo.string() + "'").c_str()), 0);
    // A plain POSIX open of a FIFO for reading waits until a writer appears. There is none here,
    // so an open that waited would hang the test.
    EXPECT_FALSE(platform::File::open(fifo, platform::OpenMode::Read));
#endif
    // POSIX lets a directory be opened read-only, so this refusal needs a check of the file type.
    EXPECT_FALSE(platform::File::open(dir.path(), platform::OpenMode::Read));
    EXPECT_TRUE(platform::File::open(dir / "missing", platform::OpenMode::Read).error().is_not_found());
}

TEST(ReadFileHead, StopsAtTheFirstStopByteOrTheLimitAndSaysWhenTheFileEnded) {
    test_support::TempDir dir;
    struct Case {
        std::string content;
        std::size_t limit;
        std::string bytes;
        bool whole;
    };
    // A stop byte ends the reading, not the returned text: "def\n" came in the same read and is
    // kept. `whole` is true where the end of the file was seen, as with "abc" and the empty file;
    // "abcdef\n" with limit 4 gives "abcd" and false.
    const Case cases[] = {
        {"abc\ndef\n", 64, "abc\ndef\n", false},  // one read holds the line: no read to the end
        {"abc", 64, "abc", true},
        {"", 64, "", true},
        {"abcdef\n", 4, "abcd", false},
        {std::string(10000, 'x') + "\n", 8192, std::string(8192, 'x'), false},
    };
    for (const auto& c : cases) {
        test_support::write_file(dir / "f", c.content);
        auto head = platform::read_file_head(dir / "f", c.limit, '\n');
        ASSERT_TRUE(head) << c.content;
        EXPECT_EQ(head->bytes, c.bytes) << c.content;
        EXPECT_EQ(head->whole, c.whole) << c.content;
    }
#ifndef _WIN32
    const auto fifo = dir / "fifo";
    ASSERT_EQ(std::system(("mkfifo '" + fifo.string() + "'").c_str()), 0);
    EXPECT_FALSE(platform::read_file_head(fifo, 64, '\n'));
#endif
    EXPECT_FALSE(platform::read_file_head(dir.path(), 64, '\n'));
    EXPECT_TRUE(platform::read_file_head(dir / "missing", 64, '\n').error().is_not_found());
}

}  // namespace
