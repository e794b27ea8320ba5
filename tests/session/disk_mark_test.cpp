/*
 * Marks a file by the digest of what was read, carries the mark across appends, and then asks
 * whether changed versions of the file still hold the marked bytes. Bytes that others appended are
 * recorded as foreign ranges and may differ, while what was read and what was appended here must
 * match. An append that does not continue the mark sets replaced, and from then on no content is
 * accepted.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/file.hpp"
#include "session/disk_mark.hpp"
#include "session/session_file_lock.hpp"
#include "support/temp_dir.hpp"

namespace {

using session::ByteRange;
using session::DiskMark;

// A file read whole ("head\n"), then own appends around others' bytes: which changes
// on disk still count as the same file for a rewrite.
TEST(DiskMark, ARewriteContinuesOnlyAFileThatStillHoldsTheMarkedBytes) {
    // The pieces are 5, 7, 7 and 7 bytes long, so the whole file has 26.
    const std::string read = "head\n", own1 = "mine-1\n", theirs = "theirs\n", own2 = "mine-2\n";
    struct Case {
        const char* what;
        std::string on_disk;
        bool held;
    };
    const std::string whole = read + own1 + theirs + own2;
    // The shifted case is also 26 bytes long (3 + 7 + 7 + 7 + 2), so the length alone cannot
    // reject it.
    const Case cases[] = {
        {"unchanged", whole, true},
        {"grown by others", whole + "later\n", true},
        {"others' bytes differ", read + own1 + "THEIRS\n" + own2, true},
        {"a byte of what was read differs", "Head\n" + own1 + theirs + own2, false},
        {"a byte of an own append differs", read + own1 + theirs + "mine-3\n", false},
        {"cut short", whole.substr(0, whole.size() - 1), false},
        {"shifted by a shorter header", "hd\n" + own1 + theirs + own2 + "xx", false},
    };
    test_support::TempDir dir;
    const auto path = dir / "s.jsonl";
    test_support::write_file(path, read);
    auto file = platform::File::open(path, platform::OpenMode::Read);
    ASSERT_TRUE(file);
    const auto id = file->id();
    ASSERT_TRUE(id);
    auto digest = session::digest_of(*file, ByteRange{0, read.size()});
    // The digest is wrapped twice, and both layers must hold a value before the double dereference
    // below.
    ASSERT_TRUE(digest && *digest);
    std::optional<DiskMark> mark = session::whole_mark(*id, read.size(), **digest);

    auto at = session::append_under_file_lock(path, own1);
    ASSERT_TRUE(at);
    mark = session::mark_after_append(mark, *at);
    // This append is not told to the mark. The mark ends at 12 and the next own append starts at
    // 19, so the gap from 12 to 19 becomes foreign.
    ASSERT_TRUE(session::append_under_file_lock(path, theirs));
    at = session::append_under_file_lock(path, own2);
    ASSERT_TRUE(at);
    mark = session::mark_after_append(mark, *at);
    ASSERT_TRUE(mark && !mark->replaced);
    const auto own2_at = read.size() + own1.size() + theirs.size();
    EXPECT_EQ(mark->length, whole.size());
    EXPECT_EQ(mark->foreign, (std::vector<ByteRange>{{read.size() + own1.size(), own2_at}}));

    for (const auto& c : cases) {
        test_support::write_file(path, c.on_disk);
        auto reopened = platform::File::open(path, platform::OpenMode::Read);
        ASSERT_TRUE(reopened);
        auto held = session::holds_marked_bytes(*reopened, *mark);
        ASSERT_TRUE(held) << c.what;
        EXPECT_EQ(*held, c.held) << c.what;
    }

    // An append that went to another file, or below the mark, ends the continuation.
    for (const auto& stray : {session::AppendedAt{platform::FileId{id->device, id->inode + 1}, whole.size(), whole.size() + 3, {}},
                              session::AppendedAt{*id, 2, 9, {}}}) {
        // The first stray starts right at the mark's end, 26, but in a file with another inode.
        // The second names the right file but starts at 2, inside the marked bytes.
        auto after = session::mark_after_append(mark, stray);
        ASSERT_TRUE(after);
        EXPECT_TRUE(after->replaced);
        test_support::write_file(path, whole);
        auto reopened = platform::File::open(path, platform::OpenMode::Read);
        ASSERT_TRUE(reopened);
        // The file holds all 26 expected bytes here, so it is replaced alone that makes the answer
        // false.
        EXPECT_EQ(session::holds_marked_bytes(*reopened, *after), false);
    }
}

}  // namespace
