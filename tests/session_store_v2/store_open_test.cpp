/*
 * Checks what SessionStoreV2::open accepts, rebuilds, repairs or refuses. The tests write segments
 * and an index with StoreWriter, damage one or the other, and then compare the files and the state
 * of the opened store with what the writer recorded. An index that does not fit its segments is
 * rebuilt from them in both modes, but segment files are changed only when repair is on. Broken
 * parent links and payload digests fail the open, as a new index could not mend them. As a rebuild
 * leaves its result on disk, a test that opens twice must restore the damage in between if the
 * second open is to meet it.
 */
#include <gtest/gtest.h>

#include "session_store_v2/session_store_v2.hpp"
#include "session_store_v2/store_layout.hpp"
#include "store_writer.hpp"
#include "support/temp_dir.hpp"
#include "support/links.hpp"

using namespace session_store_v2;

namespace {

using store_test::FrameSpec;
using store_test::snapshot_files;
using store_test::StoreWriter;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

constexpr V2OpenOptions kReadOnly{.repair = false};
constexpr V2OpenOptions kRepair{.repair = true};

// Holds one store per test. Files are read back from disk on each call, so the helpers show what
// an open left behind and not what the writer remembers.
class StoreOpen : public ::testing::Test {
protected:
    TempDir dir;
    StoreWriter writer{dir / "s.v2"};

    std::filesystem::path root() const { return writer.root(); }
    std::filesystem::path index_path() const { return root() / "index" / "offsets.jsonl"; }
    std::string index_text() const { return read_file(index_path()); }
    auto segments() const { return snapshot_files(root() / "segments"); }
    std::string segment_bytes(std::uint64_t seq) const { return read_file(writer.segment(seq)); }
    // The index text the rebuild writes for the writer's first `count` frames.
    std::string index_of_first(std::size_t count) {
        // Works on a copy, since dropping entries from the writer itself would spoil later
        // comparisons with its full list.
        StoreWriter copy = writer;
        copy.entries().resize(count);
        return copy.index_text();
    }
};

TEST_F(StoreOpen, EmptyStoreOpensWithEmptyValuesAndCreatesTheDirectories) {
    auto store = SessionStoreV2::open(dir / "fresh.v2");
    ASSERT_TRUE(store.has_value()) << store.error().display();
    // Sixty-four zero digits are the start value of the hash chain, so a store without frames
    // reports exactly that.
    EXPECT_EQ(store->chain_hash, std::string(64, '0'));
    EXPECT_EQ(store->last_crc32c, "00000000");
    EXPECT_FALSE(store->last_entry_id);
    // Numbering of entries, frames and segments starts at 1. An entry number of 0 is therefore out
    // of range, which a later test relies on.
    EXPECT_EQ(store->next_entry_seq, 1u);
    EXPECT_EQ(store->next_frame_seq, 1u);
    EXPECT_EQ(store->active_segment_seq, 1u);
    EXPECT_EQ(store->active_segment_bytes, 0u);
    EXPECT_EQ(store->total_bytes, 0u);
    // The limit is 64 MiB: 64 * 1024 * 1024 = 67108864 bytes.
    EXPECT_EQ(store->frame_byte_limit, 67108864u);
    for (auto sub : {"segments", "index", "checkpoints", "migrations", "tmp"})
        EXPECT_TRUE(std::filesystem::is_directory(dir / "fresh.v2" / sub)) << sub;
    // An empty store needs no rebuild, so the directories are made but no index file appears.
    EXPECT_FALSE(std::filesystem::exists(dir / "fresh.v2" / "index" / "offsets.jsonl"));
}

TEST_F(StoreOpen, CleanStoreOpensWithoutChangingAnyFile) {
    writer.add("a");
    writer.add("b", "a");
    writer.start_segment(2);
    writer.add("c", "b");
    writer.write_index();
    const auto before = snapshot_files(root());
    // Runs both modes against the same snapshot: repair must not touch a store that has nothing to
    // repair.
    for (auto options : {kReadOnly, kRepair}) {
        auto store = SessionStoreV2::open(root(), options);
        ASSERT_TRUE(store.has_value()) << store.error().display();
        EXPECT_EQ(snapshot_files(root()), before);
        const auto& last = writer.entries().back();
        EXPECT_EQ(store->next_entry_seq, 4u);
        // Frame numbers restart in each segment while entry numbers run on. Segment 2 holds one
        // frame, so the next frame is 2, but the next entry is 4.
        EXPECT_EQ(store->next_frame_seq, 2u);
        EXPECT_EQ(store->active_segment_seq, 2u);
        EXPECT_EQ(store->active_segment_bytes, last.byte_length);
        EXPECT_EQ(store->last_entry_id, "c");
        EXPECT_EQ(store->last_crc32c, last.crc32c);
        std::uint64_t total = 0;
        // Recomputes the chain independently: starting from the zeros, each step hashes the chain
        // so far with the digest of the next payload. The order of entries therefore matters, and
        // the chain carries on across the segment boundary.
        std::string chain(64, '0');
        for (const auto& [id, parent] : std::vector<std::pair<std::string, std::optional<std::string>>>{
                 {"a", std::nullopt}, {"b", "a"}, {"c", "b"}})
            chain = session_store_v2::chain_hash(chain,
                                                 session_store_v2::sha256_hex(store_test::entry_payload(id, parent)));
        for (const auto& e : writer.entries()) total += e.byte_length;
        EXPECT_EQ(store->chain_hash, chain);
        EXPECT_EQ(store->total_bytes, total);
    }
}

// Pins down the input of one chain step: the two hex strings are joined as text, 64 + 64 = 128
// characters, and hashed. Joining the raw digest bytes would give another value.
TEST_F(StoreOpen, ChainHashOfOneFrameHashesZerosThenTheDigest) {
    writer.add(FrameSpec{.entry_id = "a", .parent = std::nullopt, .payload = "{\"type\":\"custom\"}"});
    writer.write_index();
    auto store = SessionStoreV2::open(root());
    ASSERT_TRUE(store.has_value()) << store.error().display();
    EXPECT_EQ(store->chain_hash,
              session_store_v2::sha256_hex(std::string(64, '0') + session_store_v2::sha256_hex("{\"type\":\"custom\"}")));
}

TEST_F(StoreOpen, StaleIndexIsRebuiltFromTheSegments) {
    writer.add("a");
    writer.add("b", "a");
    // A missing index and an empty one must behave alike when the segments hold frames. An empty
    // file must not be taken to mean an empty store.
    for (bool empty_file : {false, true}) {
        std::filesystem::remove(index_path());
        if (empty_file) write_file(index_path(), "");
        const auto before = segments();
        auto store = SessionStoreV2::open(root(), kReadOnly);
        ASSERT_TRUE(store.has_value()) << store.error().display();
        EXPECT_EQ(index_text(), writer.index_text());
        EXPECT_EQ(segments(), before);
        EXPECT_EQ(store->next_entry_seq, 3u);
        // The rebuild writes through this temporary file, which must be gone once the new index is
        // in place.
        EXPECT_FALSE(std::filesystem::exists(root() / "tmp" / "offsets.rebuild.tmp"));
    }
}

// An intact index that stops early is not stale: the open takes its last frame as the end of the
// store. Read-only leaves the surplus bytes, while repair cuts them even though b is a whole
// frame.
TEST_F(StoreOpen, BytesAfterTheLastIndexedFrameAreIgnoredWithoutRepairAndCutWithIt) {
    writer.add("a");
    writer.write_index();
    const auto indexed = segment_bytes(1);
    writer.add("b", "a");  // appended after the index was written
    const auto appended = segment_bytes(1);

    auto read_only = SessionStoreV2::open(root(), kReadOnly);
    ASSERT_TRUE(read_only.has_value()) << read_only.error().display();
    EXPECT_EQ(segment_bytes(1), appended);
    EXPECT_EQ(read_only->last_entry_id, "a");
    // The size counts bytes up to the end of the last indexed frame and not the length of the
    // file, which is longer here.
    EXPECT_EQ(read_only->active_segment_bytes, indexed.size());

    auto repaired = SessionStoreV2::open(root(), kRepair);
    ASSERT_TRUE(repaired.has_value()) << repaired.error().display();
    EXPECT_EQ(segment_bytes(1), indexed);
    EXPECT_EQ(repaired->last_entry_id, "a");
}

TEST_F(StoreOpen, DamagedIndexLineIsRebuilt) {
    writer.add("a");
    writer.add("b", "a");
    // The first two lines are still correct, yet one bad line is enough to replace the whole
    // index. The result equals the writer's own text, so nothing is lost.
    write_file(index_path(), writer.index_text() + "{not json\n");
    const auto before = segments();
    auto store = SessionStoreV2::open(root(), kReadOnly);
    ASSERT_TRUE(store.has_value()) << store.error().display();
    EXPECT_EQ(index_text(), writer.index_text());
    EXPECT_EQ(segments(), before);
}

// Checksums are compared as text, so the same number in lower case counts as a mismatch. An open
// mends that by rebuilding, since the segment itself is sound.
TEST_F(StoreOpen, LowerCaseChecksumFailsValidationAndTheRebuildWritesUpperCase) {
    writer.add("a");
    auto& entry = writer.entries()[0];
    const auto upper = entry.crc32c;
    std::string lower = upper;
    // The cast to unsigned char is required, because std::tolower is undefined for negative values
    // and char may be signed.
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A checksum made of digits alone would be the same in both cases, and the rest of the test
    // would then prove nothing.
    ASSERT_NE(lower, upper) << "fixture needs a checksum with letters";
    entry.crc32c = lower;
    writer.write_index();

    // An object with only its root set lets the check run alone. Going through open would rebuild
    // the index and hide the error.
    SessionStoreV2 unopened;
    unopened.root = root();
    auto check = unopened.validate_integrity();
    ASSERT_FALSE(check.has_value());
    EXPECT_EQ(check.error().display(),
              fmt::format("Session error: checksum mismatch for entry_seq=1 expected={} actual={}", lower, upper));
    EXPECT_TRUE(session_store_v2::is_integrity_error(check.error()));

    const auto before = segments();
    auto store = SessionStoreV2::open(root(), kReadOnly);
    ASSERT_TRUE(store.has_value()) << store.error().display();
    EXPECT_NE(index_text().find("\"crc32c\":\"" + upper + "\""), std::string::npos);
    EXPECT_EQ(segments(), before);
}

TEST_F(StoreOpen, FrameBytesThatNoLongerMatchTheirChecksumAreReindexedAsTheyStand) {
    writer.add("a");
    writer.add("b", "a");
    writer.write_index();
    // Flip one byte of frame b's timestamp: still a frame, no longer its checksum.
    auto bytes = segment_bytes(1);
    // Searches from the end and includes the following key, so the match is the timestamp of the
    // last frame itself and not one inside its payload. Offset 3 is the 5 of 2025, which becomes
    // 2026 and leaves valid JSON of the same length.
    const auto at = bytes.rfind("2025-01-01T00:00:00.000Z\",\"payloadSha256\"");
    bytes[at + 3] = '6';
    write_file(writer.segment(1), bytes);
    auto store = SessionStoreV2::open(root(), kReadOnly);
    ASSERT_TRUE(store.has_value()) << store.error().display();
    EXPECT_EQ(read_file(writer.segment(1)), bytes);
    EXPECT_NE(index_text(), writer.index_text());
    // The frame b is the last in the file, so the text from its offset to the end is the whole
    // frame with its newline. The new index must carry the checksum of these changed bytes.
    EXPECT_NE(index_text().find(session_store_v2::crc32c_hex(bytes.substr(writer.entries()[1].byte_offset))),
              std::string::npos);
}

// The digest is stored inside the frame, so a rebuilt index would only point at the same
// contradiction. The open fails in both modes, and even repair leaves the segment bytes as they
// are.
TEST_F(StoreOpen, WrongPayloadDigestFailsTheOpen) {
    struct Case {
        const char* what;
        FrameSpec spec;
    } cases[] = {
        {"digest", FrameSpec{.entry_id = "b", .parent = "a", .payload = store_test::entry_payload("b", "a"),
                             .payload_sha256 = std::string(64, 'f')}},
    };
    for (const auto& c : cases) {
        TempDir here;
        StoreWriter w(here / "s.v2");
        w.add("a");
        w.add(c.spec);
        w.write_index();
        const auto before = snapshot_files(w.root() / "segments");
        for (auto options : {kReadOnly, kRepair}) {
            auto store = SessionStoreV2::open(w.root(), options);
            ASSERT_FALSE(store.has_value()) << c.what;
            EXPECT_EQ(store.error().display(), "Session error: payload integrity mismatch at entry_seq=2") << c.what;
            EXPECT_EQ(snapshot_files(w.root() / "segments"), before) << c.what;
        }
    }
}

TEST_F(StoreOpen, PayloadLengthMismatchFailsTheOpen) {
    writer.add("a");
    writer.write_index();
    auto bytes = segment_bytes(1);
    // Only the declared length is changed. The payload still matches its digest, so the wrong
    // length alone has to bring the refusal.
    const auto field = fmt::format("\"payloadBytes\":{}", store_test::entry_payload("a", std::nullopt).size());
    bytes.replace(bytes.find(field), field.size(), "\"payloadBytes\":1");
    write_file(writer.segment(1), bytes);
    auto store = SessionStoreV2::open(root());
    ASSERT_FALSE(store.has_value());
    EXPECT_EQ(store.error().display(), "Session error: payload integrity mismatch at entry_seq=1");
}

// Frames a and b, then a torn frame c, in segment 1; segment 2 holds d.
class TornStore : public StoreOpen {
protected:
    void SetUp() override {
        writer.add("a");
        writer.add("b", "a");
        good_ = segment_bytes(1);
        const auto line = store_test::frame_line(
            FrameSpec{.entry_id = "c", .parent = "b", .payload = store_test::entry_payload("c", "b")}, 1, 3, 3);
        // Half a line without a newline looks like a write that stopped midway.
        writer.append_raw(1, line.substr(0, line.size() / 2));
        writer.start_segment(2);
        // The number 4 is given outright because the torn frame c already carries 3.
        writer.add(FrameSpec{.entry_id = "d", .parent = "b", .payload = store_test::entry_payload("d", "b"),
                             .entry_seq = 4});
        // Without an index the open has to scan the segments, which is how it meets the torn line.
        std::filesystem::remove(index_path());
    }
    // Segment 1 as it stood before the torn line, which is exactly what a repair must leave.
    std::string good_;
};

// The scan stops at the first damage. Frame d in segment 2 is whole, but it comes after the break
// and so stays out of the index.
TEST_F(TornStore, WithoutRepairTheIndexEndsBeforeTheTornLineAndNothingMoves) {
    const auto before = segments();
    auto store = SessionStoreV2::open(root(), kReadOnly);
    ASSERT_TRUE(store.has_value()) << store.error().display();
    EXPECT_EQ(segments(), before);
    EXPECT_EQ(index_text(), index_of_first(2));
    EXPECT_EQ(store->last_entry_id, "b");
}

// Later segments are renamed and not deleted, so the bytes of d can still be recovered. Only the
// torn tail of segment 1 is cut off.
TEST_F(TornStore, RepairCutsTheTornLineAndMovesLaterSegmentsAside) {
    const auto later = segment_bytes(2);
    auto store = SessionStoreV2::open(root(), kRepair);
    ASSERT_TRUE(store.has_value()) << store.error().display();
    EXPECT_EQ(segment_bytes(1), good_);
    EXPECT_FALSE(std::filesystem::exists(writer.segment(2)));
    EXPECT_EQ(read_file(root() / "segments" / "0000000000000002.seg.bak"), later);
    EXPECT_EQ(index_text(), index_of_first(2));
}

// Backup names are tried in the order .bak, .bak.1, .bak.2, and an existing one is never
// overwritten, so the copies kept by earlier repairs survive.
TEST_F(TornStore, QuarantineTakesTheFirstFreeBackupName) {
    write_file(root() / "segments" / "0000000000000002.seg.bak", "old");
    write_file(root() / "segments" / "0000000000000002.seg.bak.1", "older");
    const auto later = segment_bytes(2);
    ASSERT_TRUE(SessionStoreV2::open(root(), kRepair).has_value());
    EXPECT_EQ(read_file(root() / "segments" / "0000000000000002.seg.bak"), "old");
    EXPECT_EQ(read_file(root() / "segments" / "0000000000000002.seg.bak.1"), "older");
    EXPECT_EQ(read_file(root() / "segments" / "0000000000000002.seg.bak.2"), later);
}

TEST_F(TornStore, QuarantineFailsWhenEveryBackupNameIsTaken) {
    const auto seg = root() / "segments";
    write_file(seg / "0000000000000002.seg.bak", "");
    // Together with the plain .bak this fills 1 + 9999 = 10000 names. The repair must then fail
    // and leave segment 2 where it is, since moving it would replace an older copy.
    for (int n = 1; n <= 9999; ++n) write_file(seg / fmt::format("0000000000000002.seg.bak.{}", n), "");
    auto store = SessionStoreV2::open(root(), kRepair);
    ASSERT_FALSE(store.has_value());
    EXPECT_EQ(store.error().display(),
              fmt::format("Session error: failed to quarantine segment {}: exhausted backup suffixes",
                          writer.segment(2).string()));
    EXPECT_TRUE(std::filesystem::exists(writer.segment(2)));
}

TEST_F(TornStore, RepairLeavesSymlinksNamedLikeSegmentsAlone) {
    // Segment 2 becomes a link to a file outside the store.
    const auto outside = dir / "outside.seg";
    std::filesystem::rename(writer.segment(2), outside);
    KIVO_LINK_OR_SKIP(outside, writer.segment(2));
    const auto target = read_file(outside);
    auto store = SessionStoreV2::open(root(), kRepair);
    ASSERT_TRUE(store.has_value()) << store.error().display();
    // The link is neither renamed nor followed, so the file outside the store keeps its content.
    // The torn line in segment 1, a regular file, is still cut.
    EXPECT_TRUE(platform::is_link(writer.segment(2)));
    EXPECT_EQ(read_file(outside), target);
    EXPECT_FALSE(std::filesystem::exists(root() / "segments" / "0000000000000002.seg.bak"));
    EXPECT_EQ(segment_bytes(1), good_);
}

// Cutting through the link would shorten a file outside the store. The open leaves the torn bytes
// in place and still succeeds, because the index ends before them anyway.
TEST_F(TornStore, RepairDoesNotCutThroughASymlinkedSegment) {
    const auto outside = dir / "outside1.seg";
    std::filesystem::rename(writer.segment(1), outside);
    KIVO_LINK_OR_SKIP(outside, writer.segment(1));
    const auto torn = read_file(outside);
    auto store = SessionStoreV2::open(root(), kRepair);
    ASSERT_TRUE(store.has_value()) << store.error().display();
    EXPECT_EQ(read_file(outside), torn);
    EXPECT_EQ(index_text(), index_of_first(2));
}

TEST_F(StoreOpen, MissingFinalNewlineIsAppendedOnlyWithRepair) {
    writer.add("a");
    writer.add("b", "a");
    auto bytes = segment_bytes(1);
    // Removes only the newline, so b is complete JSON but not a finished line.
    bytes.pop_back();
    write_file(writer.segment(1), bytes);
    std::filesystem::remove(index_path());

    auto read_only = SessionStoreV2::open(root(), kReadOnly);
    ASSERT_TRUE(read_only.has_value()) << read_only.error().display();
    EXPECT_EQ(segment_bytes(1), bytes);
    EXPECT_EQ(index_text(), index_of_first(1));  // b may still be being written

    // The read-only open has just written an index that ends at a. If it stayed, the repair would
    // take b for surplus bytes and cut it, so the index has to go first.
    std::filesystem::remove(index_path());
    auto repaired = SessionStoreV2::open(root(), kRepair);
    ASSERT_TRUE(repaired.has_value()) << repaired.error().display();
    EXPECT_EQ(segment_bytes(1), bytes + "\n");
    EXPECT_EQ(index_text(), writer.index_text());  // b's length counts the "\n"
    EXPECT_EQ(repaired->last_entry_id, "b");
}

TEST_F(StoreOpen, LaterDamagedSegmentKeepsTheFramesBeforeIt) {
    writer.add("a");
    writer.start_segment(2);
    writer.add("b", "a");
    // Frame numbers within a segment must rise by one. The jump from 1 to 5 marks c as damaged
    // although its line parses.
    writer.add(FrameSpec{.entry_id = "c", .parent = "b", .payload = store_test::entry_payload("c", "b"),
                         .frame_seq = 5});  // frames 1, 5: damaged
    writer.start_segment(3);
    writer.add("d", "c");
    // A damaged index line sends the open to the rebuild, which meets the gap.
    write_file(index_path(), index_of_first(1) + "{\n");
    const auto seg2 = segment_bytes(2);
    const auto seg3 = segment_bytes(3);

    auto read_only = SessionStoreV2::open(root(), kReadOnly);
    ASSERT_TRUE(read_only.has_value()) << read_only.error().display();
    // The index keeps a and b: damage in segment 2 costs the frames from that point on, not the
    // sound ones before it in the same segment.
    EXPECT_EQ(index_text(), index_of_first(2));
    EXPECT_EQ(segment_bytes(2), seg2);
    EXPECT_EQ(segment_bytes(3), seg3);

    // Damages the index once more, since the read-only open replaced the bad one and the repair
    // would otherwise not have to rebuild.
    write_file(index_path(), index_of_first(1) + "{\n");
    auto repaired = SessionStoreV2::open(root(), kRepair);
    ASSERT_TRUE(repaired.has_value()) << repaired.error().display();
    EXPECT_EQ(index_text(), index_of_first(2));
    // The entry at position 2 is c, and its offset within segment 2 is also the length of what
    // comes before it, namely b.
    EXPECT_EQ(segment_bytes(2), seg2.substr(0, writer.entries()[2].byte_offset));
    EXPECT_EQ(read_file(root() / "segments" / "0000000000000003.seg.bak"), seg3);
    EXPECT_EQ(repaired->last_entry_id, "b");
}

TEST_F(StoreOpen, EntrySeqZeroIsNotIncreasingAndTheRebuildTreatsItAsDamage) {
    writer.add(FrameSpec{.entry_id = "a", .parent = std::nullopt, .payload = store_test::entry_payload("a", {}),
                         .entry_seq = 0});
    writer.add("b", "a");
    writer.start_segment(2);
    writer.add("c", "b");
    writer.write_index();
    // The validation is called on its own first, to show the reason for the rebuild. Entry numbers
    // must rise from above 0, so even the first frame fails.
    SessionStoreV2 unopened;
    unopened.root = root();
    EXPECT_EQ(unopened.validate_integrity().error().display(),
              "Session error: entry sequence is not strictly increasing at entry_seq=0");

    auto store = SessionStoreV2::open(root(), kRepair);
    ASSERT_TRUE(store.has_value()) << store.error().display();
    // The damage sits in the very first frame, so the cut falls at offset 0. Segment 1 stays as an
    // empty file, segment 2 is set aside, and the index is written with no lines.
    EXPECT_EQ(segment_bytes(1), "");
    EXPECT_TRUE(std::filesystem::exists(root() / "segments" / "0000000000000002.seg.bak"));
    EXPECT_EQ(index_text(), "");
    EXPECT_FALSE(store->last_entry_id);
}

// Stores the open refuses without trying a rebuild: the index stays byte for byte.
TEST_F(StoreOpen, FailuresThatNoRebuildCanMend) {
    struct Case {
        const char* what;
        std::function<void(StoreWriter&)> build;
        // Builds the expected text from the writer, because the last case names a segment path
        // that is known only once the store exists.
        std::function<std::string(const StoreWriter&)> message;
    } cases[] = {
        {"duplicate id",
         [](StoreWriter& w) {
             w.add("a");
             w.add("a");
         },
         [](const StoreWriter&) { return "Session error: duplicate entry_id detected in session store: a"; }},
        {"self parent", [](StoreWriter& w) { w.add("a", "a"); },
         [](const StoreWriter&) { return "Session error: cyclic parent chain detected in session store at entry_id=a"; }},
        {"missing parent", [](StoreWriter& w) { w.add("b", "zz"); },
         [](const StoreWriter&) {
             return "Session error: missing parent entry detected in session store: entry_id=b parent_id=zz";
         }},
        {"missing active segment",
         [](StoreWriter& w) {
             // The last index entry points into segment 2, so that is the active segment. Its
             // absence is an I/O failure and does not count as damage, unlike the absence of an
             // earlier segment.
             w.add("a");
             w.start_segment(2);
             w.add("b", "a");
             std::filesystem::remove(w.segment(2));
         },
         [](const StoreWriter& w) {
             return fmt::format(
                 "Session error: failed to stat active segment {} while bootstrapping: No such file or directory (os error 2)",
                 w.segment(2).string());
         }},
    };
    for (const auto& c : cases) {
        TempDir here;
        StoreWriter w(here / "s.v2");
        c.build(w);
        // Spaced-out lines: a rebuild would rewrite them compactly.
        std::string index;
        for (const auto& e : w.entries()) {
            std::string line;
            json::Writer jw(line, json::Style::Pretty);
            e.serialize(jw);
            // Pretty output spans several lines, but the index needs one entry per line. Dropping
            // the newlines keeps the extra blanks, so the text is still valid but differs from
            // what a rebuild writes.
            std::erase(line, '\n');
            index += line + "\n";
        }
        write_file(w.root() / "index" / "offsets.jsonl", index);
        auto store = SessionStoreV2::open(w.root(), kRepair);
        ASSERT_FALSE(store.has_value()) << c.what;
        EXPECT_EQ(store.error().display(), c.message(w)) << c.what;
        // Being outside the integrity class is what keeps the open from rebuilding, and the
        // unchanged index on the next line proves that it did not.
        EXPECT_FALSE(session_store_v2::is_integrity_error(store.error())) << c.what;
        EXPECT_EQ(read_file(w.root() / "index" / "offsets.jsonl"), index) << c.what;
    }
}

TEST_F(StoreOpen, CyclesAreFoundAcrossSeveralEntries) {
    // The parents run a to c, c to b, and b to a, so no entry is its own parent and a check of
    // single links would miss the loop.
    writer.add("a", "c");
    writer.add("b", "a");
    writer.add("c", "b");
    writer.write_index();
    auto store = SessionStoreV2::open(root());
    ASSERT_FALSE(store.has_value());
    // Leaves the id open, because which of the three is named depends on where the search begins.
    EXPECT_NE(store.error().text().find("cyclic parent chain detected in session store at entry_id="),
              std::string::npos);
}

TEST_F(StoreOpen, MissingEarlierSegmentIsAMissingFrameAndLeadsToARebuild) {
    writer.add("a");
    writer.start_segment(2);
    writer.add("b", "a");
    writer.write_index();
    std::filesystem::remove(writer.segment(1));
    SessionStoreV2 unopened;
    unopened.root = root();
    // Calls the bootstrap step alone to see its own error, which open would answer with a rebuild.
    auto boot = unopened.bootstrap_index();
    ASSERT_FALSE(boot.has_value());
    EXPECT_EQ(boot.error().display(),
              "Session error: index references missing frame during bootstrap: entry_seq=1, segment=1");
    EXPECT_TRUE(session_store_v2::is_integrity_error(boot.error()));
    // The rebuild indexes segment 2 alone; its frame then misses its parent.
    auto store = SessionStoreV2::open(root(), kReadOnly);
    ASSERT_FALSE(store.has_value());
    EXPECT_EQ(store.error().display(),
              "Session error: missing parent entry detected in session store: entry_id=b parent_id=a");
    // The failed open has still replaced the index: the rebuild was written before the parent
    // check refused the store.
    EXPECT_EQ(index_text().find("\"entryId\":\"a\""), std::string::npos);
}

// The class of an error decides whether an open tries a rebuild. Unreadable data and early end of
// file count as damage, while system code 2, no such file, does not. The same checksum text counts
// when built by damaged_session and not when built by session, so rewording a message cannot
// change the outcome.
TEST(IntegrityErrors, Classification) {
    struct Case {
        error::Error error;
        bool integrity;
    } cases[] = {
        {error::Error::json(json::Error("x")), true},
        {error::Error::io(error::IoError::invalid_data("x")), true},
        {error::Error::io(error::IoError::unexpected_eof("x")), true},
        {error::Error::io(platform::io_error_from_code(2)), false},
        {error::Error::io(error::IoError::described("x")), false},
        // Damage is a mark the reader puts on the error, never read back from its text.
        {error::Error::damaged_session("checksum mismatch for entry_seq=1"), true},
        {error::Error::damaged_session("index out of bounds for segment"), true},
        {error::Error::session("checksum mismatch for entry_seq=1"), false},
        {error::Error::session("duplicate entry_id detected in session store: a"), false},
        {error::Error::session("frame byte length 5 exceeds limit"), false},
        {error::Error::session_not_found("checksum mismatch"), false},
        {error::Error::validation("checksum mismatch"), false},
    };
    for (const auto& c : cases) EXPECT_EQ(session_store_v2::is_integrity_error(c.error), c.integrity) << c.error.display();
}

}  // namespace
