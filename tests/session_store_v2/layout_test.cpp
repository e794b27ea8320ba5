/*
 * Covers where a store lies, how its segments are named and found, and how its manifest is read.
 * Path tests map a session file to the store directory beside it. Listing tests fill a segments
 * directory with good and bad names and expect the numbered ones in numeric order. Manifest tests
 * start from one valid text and change a single detail, since any text that cannot be read counts
 * as no manifest.
 */
#include <gtest/gtest.h>

#include "platform/environment.hpp"
#include "session_store_v2/manifest.hpp"
#include "session_store_v2/session_store_v2.hpp"
#include "session_store_v2/store_layout.hpp"
#include "support/temp_dir.hpp"

using namespace session_store_v2;

namespace session_store_v2 {
namespace {

using test_support::TempDir;
using test_support::write_file;

TEST(StoreLayout, StoreDirectoryLiesBesideTheSessionFile) {
    // Only the last extension is dropped, so a.b.jsonl keeps a.b. A leading dot starts no
    // extension, which leaves .hidden whole. The paths /s/.. and / have no usable stem and fall
    // back to the name session; for / the parent is "." as well.
    struct Case {
        std::string session;
        std::string store;
    } cases[] = {
        {"/s/2025-01-01.jsonl", "/s/2025-01-01.v2"},
        {"/s/notes", "/s/notes.v2"},
        {"/s/.hidden", "/s/.hidden.v2"},
        {"/s/a.b.jsonl", "/s/a.b.v2"},
        {"x.jsonl", "x.v2"},
        {"dir/x.jsonl", "dir/x.v2"},
        {"/s/..", "/s/session.v2"},
        {"/", "./session.v2"},
        {"/s/trailing.", "/s/trailing.v2"},
    };
    // Compared as paths: Windows joins with its own separator.
    for (const auto& c : cases) EXPECT_EQ(store_dir_for(c.session), std::filesystem::path(c.store)) << c.session;
}

TEST(StoreLayout, InvalidUtf8InTheStemIsReplaced) {
    // EF BF BD is U+FFFD, the replacement character. The literals are split before b because b is
    // a hex digit and would extend the escape.
    const std::string replaced = "/s/a\xEF\xBF\xBD" "b.v2";
#ifdef _WIN32
    // Windows names are UTF-16: what cannot be UTF-8 there is an unpaired surrogate.
    EXPECT_EQ(store_dir_for(std::filesystem::path(L"/s/a\xD800" L"b.jsonl")), platform::path_from_utf8(replaced));
#else
    // POSIX paths are plain bytes, so a single FF can occur in a name; it becomes one replacement
    // character.
    EXPECT_EQ(store_dir_for(std::string("/s/a\xff" "b.jsonl")).string(), replaced);
#endif
}

TEST(StoreLayout, SegmentNamesArePaddedTo16Digits) {
    EXPECT_EQ(segment_file_name(1), "0000000000000001.seg");
    // Sixteen is a minimum width: a 17-digit number is written in full, not cut.
    EXPECT_EQ(segment_file_name(12345678901234567ull), "12345678901234567.seg");
    EXPECT_EQ(segment_path("/st", 2), std::filesystem::path("/st/segments/0000000000000002.seg"));
}

TEST(SegmentListing, KeepsNumberedSegFilesSortedByNumber) {
    TempDir dir;
    // Padding is not required and a leading plus is accepted, so 1.seg and +2.seg count. The
    // extension is case-sensitive, .seg has no number, and 18446744073709551616 is 2^64, one too
    // large for 64 bits. The .bak name, the form a rebuild gives to segments moved aside, is left
    // out.
    for (auto name : {"0000000000000003.seg", "+2.seg", "1.seg", "x.seg", "4.SEG", ".seg", "5.seg.bak",
                      "18446744073709551616.seg"})
        write_file(dir / "segments" / name, "");
    auto list = list_segment_files(dir.path());
    ASSERT_TRUE(list.has_value());
    std::vector<std::uint64_t> seqs;
    for (const auto& s : *list) seqs.push_back(s.seq);
    EXPECT_EQ(seqs, (std::vector<std::uint64_t>{1, 2, 3}));
    // The path keeps the name found on disk. Building it again from the number 2 would give the
    // padded name, which does not exist here.
    EXPECT_EQ((*list)[1].path, dir / "segments" / "+2.seg");
}

TEST(SegmentListing, MissingSegmentsDirectoryIsEmpty) {
    TempDir dir;
    auto list = list_segment_files(dir.path());
    ASSERT_TRUE(list.has_value());
    EXPECT_TRUE(list->empty());
}

// A valid manifest that other tests alter. Its hashes are "h" and "m" and its 7 messages exceed
// its 3 entries, yet it reads successfully: reading checks the shape of the text, not whether the
// values agree.
const char* kManifest = R"({
  "schema": "kivo.session_store_v2.manifest.v1", "storeVersion": 2, "sessionId": "s1",
  "sourceFormat": "jsonl", "createdAt": "t0", "updatedAt": "t1",
  "head": {"segmentSeq": 1, "entrySeq": 3, "entryId": "c"},
  "counters": {"entriesTotal": 3, "messagesTotal": 7, "branchesTotal": 0, "compactionsTotal": 0, "bytesTotal": 99},
  "files": {"segmentDir": "segments", "segmentCount": 1, "indexPath": "index/offsets.jsonl",
            "checkpointDir": "checkpoints", "migrationLedgerPath": "migrations/ledger.jsonl"},
  "integrity": {"chainHash": "h", "manifestHash": "m", "lastCrc32c": "00000000"},
  "invariants": {"parentLinksClosed": true, "monotonicEntrySeq": true, "monotonicSegmentSeq": true,
                 "indexWithinSegmentBounds": true, "branchHeadsIndexed": true, "checkpointsMonotonic": true,
                 "hashChainValid": true},
  "extra": [1, 2]
})";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    // Replaces the first match only. If the text to replace is missing, the check reports it and
    // replace then throws, so a case cannot pass unaltered by mistake.
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

TEST(Manifest, ReadsTheElevenKeysAndSkipsUnknownOnes) {
    TempDir dir;
    write_file(dir / "manifest.json", kManifest);
    auto manifest = Manifest::read_optional(dir.path());
    ASSERT_TRUE(manifest.has_value());
    EXPECT_EQ(manifest->counters.messages_total, 7u);
    EXPECT_EQ(manifest->head.entry_id, "c");
    EXPECT_EQ(manifest->store_version, 2);
}

// There is no error to inspect: a damaged manifest and a missing one give the same empty result.
TEST(Manifest, UnreadableManifestsCountAsAbsent) {
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"storeVersion above 255", replaced(kManifest, "\"storeVersion\": 2", "\"storeVersion\": 300")},
        {"counters without bytesTotal", replaced(kManifest, ", \"bytesTotal\": 99", "")},
        {"counters twice", replaced(kManifest, "\"extra\": [1, 2]", "\"counters\": {}")},
        {"snake_case key", replaced(kManifest, "messagesTotal", "messages_total")},
        {"not UTF-8", replaced(kManifest, "\"s1\"", "\"s\xff\"")},
        {"trailing text", std::string(kManifest) + " x"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        TempDir dir;
        write_file(dir / "manifest.json", c.text);
        EXPECT_FALSE(Manifest::read_optional(dir.path()).has_value()) << c.what;
    }
    TempDir missing;
    EXPECT_FALSE(Manifest::read_optional(missing.path()).has_value());
}

}  // namespace
}  // namespace session_store_v2
