/*
 * Rebuilds the offset index from segment files and compares it with the index the test writer
 * would have produced. A rebuild walks segments in order, checks numbering and parses each line,
 * then replaces offsets.jsonl by way of a temporary file. Damage falls into two classes. A torn
 * tail or wrong numbering cuts the segment there and moves later segments aside, while an
 * unreadable line, or an unparsable one with more after it, fails the rebuild. The tests damage
 * files after the writer has recorded its entries, so the writer still knows what should remain.
 */
#include <gtest/gtest.h>

#include <functional>

#include "session_store_v2/session_store_v2.hpp"
#include "store_writer.hpp"
#include "support/temp_dir.hpp"

using namespace session_store_v2;

namespace {

using store_test::FrameSpec;
using store_test::StoreWriter;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

// Holds a writer for building segments and a store for rebuilding their index. The store is a
// member so that tests can read the fields a rebuild sets, such as the chain hash and next entry
// number.
class Rebuild : public ::testing::Test {
protected:
    TempDir dir;
    StoreWriter writer{dir / "s.v2"};

    error::Result<std::uint64_t> rebuild(bool repair = true) {
        // The temporary index is written under tmp, so that directory is created before the
        // rebuild starts. An existing directory is left as it is.
        std::filesystem::create_directories(writer.root() / "tmp");
        store.root = writer.root();
        store.repair = repair;
        return store.rebuild_offset_index();
    }
    std::string index_text() const { return read_file(writer.root() / "index" / "offsets.jsonl"); }
    std::string index_of_first(std::size_t count) {
        // Works on a copy, so cutting the list of entries leaves the test's own writer unchanged.
        // A count of 1 gives the index text expected when only the first frame survives.
        StoreWriter copy = writer;
        copy.entries().resize(count);
        return copy.index_text();
    }
    std::string frame(const std::string& id, std::uint64_t segment, std::uint64_t frame_seq, std::uint64_t entry_seq) {
        // Returns the line with its newline but writes nothing. The numbers are free to be wrong,
        // which is how tests make gaps, repeats and foreign segment numbers.
        return store_test::frame_line(FrameSpec{.entry_id = id, .parent = std::nullopt,
                                                .payload = store_test::entry_payload(id, std::nullopt)},
                                      segment, frame_seq, entry_seq);
    }

    SessionStoreV2 store;
};

TEST_F(Rebuild, NoSegmentsGiveAnEmptyIndex) {
    // Old index text must be gone afterwards: having no segments is a valid result of zero
    // entries, not a reason to keep the file.
    write_file(writer.root() / "index" / "offsets.jsonl", "old");
    auto count = rebuild();
    ASSERT_TRUE(count.has_value()) << count.error().display();
    EXPECT_EQ(*count, 0u);
    EXPECT_EQ(index_text(), "");
    // Sixty-four zeros are the chain's starting value, unchanged because no frame was digested.
    EXPECT_EQ(store.chain_hash, std::string(64, '0'));
}

TEST_F(Rebuild, IndexesEveryFrameAndSetsTheStore) {
    writer.add("a");
    writer.add("b", "a");
    writer.start_segment(2);
    writer.add("c", "b");
    // A leftover temporary index from an earlier failed rebuild is replaced.
    write_file(writer.root() / "tmp" / "offsets.rebuild.tmp", "leftover");
    auto count = rebuild();
    ASSERT_TRUE(count.has_value()) << count.error().display();
    EXPECT_EQ(*count, 3u);
    EXPECT_EQ(index_text(), writer.index_text());
    EXPECT_EQ(store.last_entry_id, "c");
    // Entry numbers run on across segments: a and b in the first and c in the second take 1 to 3,
    // so 4 is next.
    EXPECT_EQ(store.next_entry_seq, 4u);
    EXPECT_EQ(store.active_segment_seq, 2u);
    EXPECT_FALSE(std::filesystem::exists(writer.root() / "tmp" / "offsets.rebuild.tmp"));
}

TEST_F(Rebuild, BlankLinesAreSkippedButCountInTheOffset) {
    writer.add("a");
    // Two spaces and two newlines make 4 bytes, the amount added to b's expected offset below. b
    // is still frame 2, since blank lines take no frame number.
    writer.append_raw(1, "  \n\n");
    const auto line = frame("b", 1, 2, 2);
    writer.append_raw(1, line);
    ASSERT_TRUE(rebuild().has_value());
    OffsetIndexEntry b{std::string(OffsetIndexEntry::kSchema),
                       2,
                       "b",
                       1,
                       2,
                       writer.entries()[0].byte_length + 4,
                       line.size(),
                       session_store_v2::crc32c_hex(line),
                       "active"};
    // Raw appends are not recorded by the writer, so b is added by hand to make its index text the
    // expected one.
    writer.entries().push_back(b);
    EXPECT_EQ(index_text(), writer.index_text());
}

TEST_F(Rebuild, CrlfLinesCountBothBytes) {
    auto line = frame("a", 1, 1, 1);
    // Inserted before the final newline, so the line ends in CR LF. Length and checksum are then
    // expected over the whole line, both end bytes included.
    line.insert(line.size() - 1, "\r");
    write_file(writer.segment(1), line);
    ASSERT_TRUE(rebuild().has_value());
    EXPECT_NE(index_text().find(fmt::format("\"byteLength\":{},\"crc32c\":\"{}\"", line.size(),
                                            session_store_v2::crc32c_hex(line))),
              std::string::npos)
        << index_text();
}

TEST_F(Rebuild, DamagePointsCutTheSegmentAndMoveLaterOnesAside) {
    // Each case starts with the good frame a. In the first, b is kept and the cut falls before c,
    // because frame 3 is missing. In the second, b repeats entry number 1. In the third, the first
    // 40 bytes of b have no newline and do not parse.
    struct Case {
        const char* what;
        std::string segment1;      // frames after the good frame "a"
        std::size_t kept_frames;   // frames of segment 1 left indexed
    } cases[] = {
        {"frame numbers 1, 2, 4", frame("b", 1, 2, 2) + frame("c", 1, 4, 3), 2},
        {"entry sequence not rising", frame("b", 1, 2, 1), 1},
        {"torn last line", frame("b", 1, 2, 2).substr(0, 40), 1},
    };
    for (const auto& c : cases) {
        TempDir here;
        StoreWriter w(here / "s.v2");
        w.add("a");
        const auto good = read_file(w.segment(1));
        w.append_raw(1, c.segment1);
        // Segment 2 is sound in itself. It is moved only because it follows a cut, and its bytes
        // must be unchanged in the .bak file.
        w.start_segment(2);
        w.add("z");
        const auto later = read_file(w.segment(2));
        std::filesystem::create_directories(w.root() / "tmp");
        SessionStoreV2 s;
        s.root = w.root();
        s.repair = true;
        auto count = s.rebuild_offset_index();
        ASSERT_TRUE(count.has_value()) << c.what << ": " << count.error().display();
        EXPECT_EQ(*count, c.kept_frames) << c.what;
        const auto kept = read_file(w.segment(1));
        EXPECT_EQ(kept.substr(0, good.size()), good) << c.what;
        // The cut falls exactly on a frame boundary: after a when one frame is kept, or after a
        // and b when two are.
        EXPECT_EQ(kept.size(), c.kept_frames == 1 ? good.size() : good.size() + frame("b", 1, 2, 2).size()) << c.what;
        EXPECT_FALSE(std::filesystem::exists(w.segment(2))) << c.what;
        EXPECT_EQ(read_file(w.root() / "segments" / "0000000000000002.seg.bak"), later) << c.what;
    }
}

TEST_F(Rebuild, FramesOfAnotherSegmentNumberCutTheFileToNothing) {
    writer.add("a");
    writer.start_segment(2);
    // The frame names segment 7 inside the file for segment 2. As it is the first frame there,
    // nothing before it can be kept, and the file stays with zero bytes.
    write_file(writer.segment(2), frame("b", 7, 1, 2));
    writer.start_segment(3);
    writer.add("c");
    ASSERT_TRUE(rebuild().has_value());
    EXPECT_EQ(read_file(writer.segment(2)), "");
    EXPECT_TRUE(std::filesystem::exists(writer.root() / "segments" / "0000000000000003.seg.bak"));
    // The writer also recorded c, so its full index would be wrong here; only a may remain.
    EXPECT_EQ(index_text(), index_of_first(1));
}

TEST_F(Rebuild, DamageInTheLastSegmentMovesNothing) {
    writer.add("a");
    // No newline ends this text and nothing follows it, so it counts as a torn tail and is cut
    // instead of failing the rebuild.
    writer.append_raw(1, "{\"torn");
    ASSERT_TRUE(rebuild().has_value());
    EXPECT_EQ(index_text(), writer.index_text());
    // A segment moved aside would be named like 0000000000000002.seg.bak, whose extension is .bak.
    for (const auto& item : std::filesystem::directory_iterator(writer.root() / "segments"))
        EXPECT_EQ(item.path().extension(), ".seg") << item.path();
}

TEST_F(Rebuild, UnparsableLineWithMoreAfterItFails) {
    writer.add("a");
    writer.append_raw(1, "\n{broken\n");
    writer.append_raw(1, frame("b", 1, 2, 2));
    const auto before = read_file(writer.segment(1));
    // Cutting here would lose the sound frame after the broken line. Both settings must therefore
    // fail and leave the segment bytes as they were, even with repair on.
    for (bool repair : {false, true}) {
        auto count = rebuild(repair);
        ASSERT_FALSE(count.has_value());
        EXPECT_EQ(count.error().kind(), error::Error::Kind::Session);
        EXPECT_TRUE(count.error().text().starts_with(
            fmt::format("failed to parse segment frame while rebuilding index: segment={} line=3: ",
                        writer.segment(1).string())))
            << count.error().text();
        EXPECT_EQ(read_file(writer.segment(1)), before);
    }
}

TEST_F(Rebuild, LineThatIsNotUtf8Fails) {
    writer.add("a");
    // This is the last line, yet it is not cut as a torn tail would be: a failed read is an error
    // wherever it occurs.
    writer.append_raw(1, "{\"x\":\"\xff\"}\n");
    auto count = rebuild();
    ASSERT_FALSE(count.has_value());
    EXPECT_EQ(count.error().display(),
              fmt::format("Session error: failed to read segment frame while rebuilding index: segment={} line=2: "
                          "stream did not contain valid UTF-8",
                          writer.segment(1).string()));
}

// Whatever step fails (a frame that cannot be read or parsed, the final rename), the
// temporary index does not outlive the rebuild.
TEST_F(Rebuild, AFailedRebuildLeavesNoTemporaryIndex) {
    // The damage is a function because it must run after the store has been made anew for its
    // case.
    struct Case {
        const char* name;
        std::function<void()> damage;
    };
    const Case cases[] = {
        {"unparsable line before more lines", [&] { writer.append_raw(1, "{broken\n" + frame("b", 1, 2, 2)); }},
        {"line that is not UTF-8", [&] { writer.append_raw(1, "{\"x\":\"\xff\"}\n"); }},
        {"index that cannot be replaced",
         [&] { std::filesystem::create_directories(writer.root() / "index" / "offsets.jsonl" / "inside"); }},
    };
    for (const auto& c : cases) {
        // Earlier damage may have left a directory in place of the index. Removing the root and
        // assigning a new writer clears both the files and the recorded entries.
        std::filesystem::remove_all(writer.root());
        writer = StoreWriter(writer.root());
        writer.add("a");
        c.damage();
        auto count = rebuild();
        ASSERT_FALSE(count.has_value()) << c.name;
        EXPECT_FALSE(std::filesystem::exists(writer.root() / "tmp" / "offsets.rebuild.tmp")) << c.name;
    }
}

}  // namespace
