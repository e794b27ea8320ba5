/*
 * Holds the one-pass open to the results of the step-by-step open. Each fixture builds a store,
 * sound or damaged, which is opened both ways from identical files; errors, store fields, dropped
 * frames and the files left on disk are then compared as one text. Worker counts vary so that run
 * boundaries fall in different places and faults land in different runs. Further tests check the
 * chain hash against a separate calculation and the index read in parts against the line-by-line
 * loader.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <fmt/format.h>

#include "json/writer.hpp"
#include "session_store_v2/index_load.hpp"
#include "session_store_v2/session_store_v2.hpp"
#include "session_store_v2/store_layout.hpp"
#include "store_writer.hpp"
#include "support/temp_dir.hpp"

using namespace session_store_v2;

namespace {

using store_test::FrameSpec;
using store_test::snapshot_files;
using store_test::StoreWriter;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

std::string json_text(std::string_view s) {
    // Returns the text with its quotes and escapes, so callers insert it into JSON without adding
    // quotes.
    std::string out;
    json::Writer w(out);
    w.string(s);
    return out;
}

// A message payload of the kind real sessions hold: escapes, non-ASCII text, \u
// escapes with surrogate pairs, nested content blocks and numbers.
std::string rich_payload(const std::string& id, const std::optional<std::string>& parent, int n) {
    // Doubled braces are fmt's way of writing one brace. The run of x gives payloads of different
    // sizes: n = 9 has 9 % 7 = 2, so 80 of them, and multiples of 7 have none.
    const std::string text = fmt::format(
        "Step {}: read \"src/main.cpp\"\n\tif (a < b) {{ return \"\\\\\"; }}\n中文说明 — café ✓ 😀 {}", n,
        std::string(static_cast<std::size_t>(n % 7) * 40, 'x'));
    return fmt::format(
        R"({{"type":"message","id":{}{},"timestamp":"2025-01-01T00:00:{:02}.000Z","message":{{"role":"assistant","content":[{{"type":"text","text":{}}},{{"type":"toolCall","id":"call_{}","name":"read","arguments":{{"path":"a\u00e9\ud83d\ude00.txt","limit":{}}}}}],"usage":{{"input":{},"output":{},"cost":{{"total":{}}}}}}}}})",
        json_text(id), parent ? ",\"parentId\":" + json_text(*parent) : std::string(), n % 60, json_text(text), n, n * 10,
        n * 1000, n * 37, n * 0.00125);
}

// A sound store of `frames` rich frames over three segments, each entry the child
// of the one before.
void sound_store(StoreWriter& w, int frames = 60) {
    std::optional<std::string> parent;
    // With 60 frames, segment 2 starts at frame 21 and segment 5 at frame 41; with 9 frames, at 4
    // and 7. The jump from 2 to 5 shows that segment numbers need to rise but not to be
    // consecutive.
    for (int i = 1; i <= frames; ++i) {
        if (i == frames / 3 + 1) w.start_segment(2);
        if (i == 2 * frames / 3 + 1) w.start_segment(5);
        const auto id = fmt::format("e{:04}", i);
        w.add(FrameSpec{.entry_id = id, .parent = parent, .payload = rich_payload(id, parent, i)});
        // The first frame has no parent, even when the caller has already added frames. Each later
        // one links to the frame just written.
        parent = id;
    }
}

// Everything an open gives and leaves behind, paths included (both opens use the
// same directory).
std::string outcome(const std::filesystem::path& root, V2OpenOptions options) {
    // Joining the result into one string lets a single comparison cover it, and a mismatch prints
    // both sides in full.
    auto store = SessionStoreV2::open(root, options);
    std::string out;
    if (!store) {
        // The integrity flag is included because two errors could share a text and still be
        // classed differently.
        out = fmt::format("error {} integrity={}", store.error().display(), is_integrity_error(store.error()));
    } else {
        out = fmt::format("chain={} crc={} last={} limit={} active={} next_frame={} next_entry={} bytes={} total={}",
                          store->chain_hash, store->last_crc32c, store->last_entry_id.value_or("-"),
                          store->frame_byte_limit, store->active_segment_seq, store->next_frame_seq,
                          store->next_entry_seq, store->active_segment_bytes, store->total_bytes);
        for (const auto& d : store->dropped_frames)
            out += fmt::format("\ndropped {} {} {}", d.entry_seq, d.entry_id, d.reason);
    }
    // Files are read after the open, so anything it cut, moved, rewrote or created becomes part of
    // the comparison.
    for (const auto& [name, bytes] : snapshot_files(root)) out += fmt::format("\nfile {} {}", name, bytes);
    return out;
}

// A store is described by a function, not by ready files, because an open can change what is on
// disk and each attempt needs a new copy.
struct Fixture {
    const char* what;
    std::function<void(StoreWriter&)> build;
};

// Writes the index and also returns its text, for tests that go on to append to it or reshape it.
std::string with_index(StoreWriter& w) {
    w.write_index();
    return read_file(w.root() / "index" / "offsets.jsonl");
}

// Changes the segment file alone. The writer's recorded entries keep their old lengths and
// checksums, so the index no longer fits the edited bytes.
void edit_segment(StoreWriter& w, std::uint64_t seq, const std::function<void(std::string&)>& edit) {
    auto bytes = read_file(w.segment(seq));
    edit(bytes);
    write_file(w.segment(seq), bytes);
}

// The order of steps inside a builder matters: what is done before write_index reaches the index,
// and what is done after it makes the files disagree with it. In the cycle, a points to c, c to b
// and b back to a, so no frame is a root.
const Fixture kFixtures[] = {
    {"sound store", [](StoreWriter& w) { sound_store(w); w.write_index(); }},
    {"sound store, one frame", [](StoreWriter& w) { w.add("a"); w.write_index(); }},
    {"bytes after the last indexed frame",
     [](StoreWriter& w) {
         sound_store(w, 30);
         w.write_index();
         // Added after the index was written, so the segment is longer than the index accounts
         // for.
         w.add("late", "e0030");
     }},
    {"lower-case checksum",
     [](StoreWriter& w) {
         sound_store(w, 12);
         // crc32c_hex gives upper-case digits, so this index holds the same values in another
         // spelling. The cast is needed because tolower is undefined for negative characters.
         for (auto& e : w.entries())
             for (auto& c : e.crc32c) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
         w.write_index();
     }},
    {"a flipped byte in a frame",
     [](StoreWriter& w) {
         sound_store(w, 30);
         w.write_index();
         // Turns "Step" into "SXep". The frame keeps its length and stays valid JSON, so parsing
         // alone cannot reveal the change.
         edit_segment(w, 2, [](std::string& b) { b[b.find("Step") + 1] = 'X'; });
     }},
    {"a byte in a payload string made invalid UTF-8",
     [](StoreWriter& w) {
         sound_store(w, 30);
         w.write_index();
         // FF cannot occur in UTF-8, so the byte after "caf" breaks the encoding without changing
         // the length.
         edit_segment(w, 2, [](std::string& b) { b[b.find("caf") + 3] = '\xFF'; });
     }},
    {"wrong payload digest",
     [](StoreWriter& w) {
         w.add("a");
         // The frame is well-formed and only its stated digest is false, so comparing it with the
         // payload is what finds it.
         w.add(FrameSpec{.entry_id = "b", .parent = "a", .payload = store_test::entry_payload("b", "a"),
                         .payload_sha256 = std::string(64, 'f')});
         w.write_index();
     }},
    {"payload nested past the limit",
     [](StoreWriter& w) {
         w.add("a");
         // 140 arrays inside one another, in balanced brackets: the JSON is complete and only its
         // depth is at issue. Frame c follows so that the deep one is not last.
         const std::string deep = std::string(140, '[') + std::string(140, ']');
         w.add(FrameSpec{.entry_id = "b", .parent = "a",
                         .payload = R"({"type":"custom","id":"b","parentId":"a","timestamp":"t","customType":"x","data":)" +
                                    deep + "}"});
         w.add("c", "b");
         w.write_index();
     }},
    {"frame numbers that disagree with the index",
     [](StoreWriter& w) {
         w.add("a");
         // The frame says segment 9 but is stored in, and indexed under, segment 1.
         w.add(FrameSpec{.entry_id = "b", .parent = "a", .payload = store_test::entry_payload("b", "a"),
                         .segment_seq_in_frame = 9});
         w.write_index();
     }},
    {"duplicate id", [](StoreWriter& w) { w.add("a"); w.add("a"); w.write_index(); }},
    {"self parent", [](StoreWriter& w) { w.add("a", "a"); w.write_index(); }},
    {"missing parent", [](StoreWriter& w) { w.add("a"); w.add("b", "zz"); w.write_index(); }},
    {"cycle", [](StoreWriter& w) { w.add("a", "c"); w.add("b", "a"); w.add("c", "b"); w.write_index(); }},
    {"missing active segment",
     [](StoreWriter& w) {
         sound_store(w, 9);
         w.write_index();
         // Segment 5 is the highest number and so the active one. Segment 1 is removed in the next
         // fixture, because the two losses are different cases for an open.
         std::filesystem::remove(w.segment(5));
     }},
    {"missing earlier segment",
     [](StoreWriter& w) {
         sound_store(w, 9);
         w.write_index();
         std::filesystem::remove(w.segment(1));
     }},
    {"entry number zero first",
     [](StoreWriter& w) {
         // Zero lies below the usual first entry number of 1. Entries in a second segment follow,
         // so numbering from such a start is also carried across a segment change.
         w.add(FrameSpec{.entry_id = "a", .parent = std::nullopt, .payload = store_test::entry_payload("a", {}),
                         .entry_seq = 0});
         w.add("b", "a");
         w.start_segment(2);
         w.add("c", "b");
         w.write_index();
     }},
    {"index lines out of segment order",
     [](StoreWriter& w) {
         sound_store(w, 9);
         auto& e = w.entries();
         // With 9 frames the first entry is in segment 1 and the fourth in segment 2. After the
         // swap the index lists segments 2, 1, 1, 1, 2, 2, 5, 5, 5, so they no longer rise.
         std::swap(e[0].segment_seq, e[3].segment_seq);
         w.write_index();
     }},
    {"index line beyond the end of its segment",
     [](StoreWriter& w) {
         sound_store(w, 9);
         // The fifth entry lies in segment 2, so the fault is met in the middle of the index, with
         // sound entries before and after it.
         w.entries()[4].byte_length += 100000;
         w.write_index();
     }},
    {"index byte range that overflows",
     [](StoreWriter& w) {
         sound_store(w, 9);
         // Only 10 more bytes fit below 2^64 from this offset. A frame is longer, so adding its
         // length wraps around to a small number.
         w.entries()[2].byte_offset = UINT64_MAX - 10;
         w.write_index();
     }},
    {"index line that is not JSON",
     [](StoreWriter& w) {
         sound_store(w, 9);
         // The bad line comes after nine good ones, so a reader has already accepted entries when
         // it meets the error.
         write_file(w.root() / "index" / "offsets.jsonl", with_index(w) + "{not json\n");
     }},
    {"no index, stale segments", [](StoreWriter& w) { sound_store(w, 9); }},
    {"torn last frame",
     [](StoreWriter& w) {
         sound_store(w, 9);
         w.write_index();
         // The index was written first, so its last line now reaches 10 bytes past the end of
         // segment 5, and the frame has lost its newline.
         edit_segment(w, 5, [](std::string& b) { b.resize(b.size() - 10); });
     }},
};

TEST(OnePassOpen, GivesTheSameStoreErrorsAndFilesAsTheStepByStepOpen) {
    // One worker, and runs cut at every few frames (a fault then lies in a later run,
    // and runs start inside a segment).
    for (const auto& fixture : kFixtures) {
        for (bool repair : {false, true}) {
            TempDir dir;
            const auto root = dir / "s.v2";
            // Deletes and rebuilds the store before each open. Without this, the second open would
            // see files already repaired or reindexed by the first and the comparison would mean
            // nothing.
            auto open_with = [&](V2OpenOptions options) {
                std::filesystem::remove_all(root);
                StoreWriter w(root);
                fixture.build(w);
                return outcome(root, options);
            };
            // The step-by-step result is computed once for each repair setting and serves as the
            // reference for all four worker counts.
            const auto step_by_step = open_with(V2OpenOptions{.repair = repair, .one_pass = false});
            // Seven workers also meet stores of one to three frames, so there can be more workers
            // than frames to share out.
            for (std::size_t workers : {1, 2, 3, 7}) {
                EXPECT_EQ(open_with(V2OpenOptions{.repair = repair, .one_pass = true, .pass_workers = workers}),
                          step_by_step)
                    << fixture.what << (repair ? " (repair)" : "") << ", " << workers << " workers";
            }
        }
    }
}

// A fault in each run in turn, an id that appears in two runs, and parent links that
// do not point back in index order.
TEST(OnePassOpen, FaultsAndLinksInAnyRunGiveTheStepByStepResult) {
    const Fixture faults[] = {
        {"a flipped byte in the last frame",
         [](StoreWriter& w) {
             sound_store(w, 60);
             w.write_index();
             // rfind takes the last "Step" in segment 5, which belongs to frame 60, so the fault
             // lies at the end of the last run.
             edit_segment(w, 5, [](std::string& b) { b[b.rfind("Step") + 1] = 'X'; });
         }},
        {"a flipped byte in the first frame",
         [](StoreWriter& w) {
             sound_store(w, 60);
             w.write_index();
             // The first "Step" in segment 1 belongs to frame 1, so later runs are sound although
             // the store as a whole is not.
             edit_segment(w, 1, [](std::string& b) { b[b.find("Step") + 1] = 'X'; });
         }},
        {"the same id at the start and the end",
         [](StoreWriter& w) {
             sound_store(w, 30);
             // Frame 31 takes the id of frame 1. With several runs the two copies lie in different
             // ones, so looking for duplicates inside each run is not enough.
             w.add(FrameSpec{.entry_id = "e0001", .parent = "e0030", .payload = rich_payload("e0001", "e0030", 31)});
             w.write_index();
         }},
        {"a parent that only a later run holds",
         [](StoreWriter& w) {
             // The parent z is the last frame, 31 places later. When a is read its parent is not
             // yet known, so a missing parent can be reported only after the runs are put
             // together.
             w.add("a", "z");
             sound_store(w, 30);
             w.add("z");
             w.write_index();
         }},
        {"a parent listed after its child",
         [](StoreWriter& w) {
             sound_store(w, 20);
             // The child comes directly before its parent, so the link points forward by a single
             // entry.
             w.add("late child", "late parent");
             w.add("late parent", "e0020");
             w.write_index();
         }},
        {"a missing parent in a later run",
         [](StoreWriter& w) {
             sound_store(w, 30);
             // No frame has the id "nowhere". A run cannot tell this case from a parent held by
             // another run until the ids are joined.
             w.add("orphan", "nowhere");
             w.write_index();
         }},
        {"a cycle across runs",
         [](StoreWriter& w) {
             // a points forward to z and z back to a, the first and last of 32 frames. Both
             // parents exist, so just following the links shows the cycle.
             w.add("a", "z");
             sound_store(w, 30);
             w.add("z", "a");
             w.write_index();
         }},
    };
    for (const auto& fixture : faults) {
        TempDir dir;
        const auto root = dir / "s.v2";
        auto open_with = [&](V2OpenOptions options) {
            std::filesystem::remove_all(root);
            StoreWriter w(root);
            fixture.build(w);
            return outcome(root, options);
        };
        // repair is not named and keeps its default for both ways of opening.
        const auto step_by_step = open_with(V2OpenOptions{.one_pass = false});
        for (std::size_t workers : {2, 4, 5}) {
            EXPECT_EQ(open_with(V2OpenOptions{.one_pass = true, .pass_workers = workers}), step_by_step)
                << fixture.what << ", " << workers << " workers";
        }
    }
}

// Each link digests the previous chain value, so the result depends on order. Runs may finish in
// any order, but their digests must be folded in index order to match the single-worker value.
TEST(OnePassOpen, RunsOnThreadsChainTheDigestsInIndexOrder) {
    TempDir dir;
    StoreWriter w(dir / "s.v2");
    sound_store(w, 90);
    w.write_index();
    auto one = SessionStoreV2::open(w.root(), V2OpenOptions{.pass_workers = 1});
    ASSERT_TRUE(one.has_value()) << one.error().display();
    // 90 workers allow one frame for each, and 200 exceed the 90 frames, so the division into runs
    // must cope with having too few frames.
    for (std::size_t workers : {2, 3, 4, 90, 200}) {
        auto many = SessionStoreV2::open(w.root(), V2OpenOptions{.pass_workers = workers});
        ASSERT_TRUE(many.has_value()) << many.error().display();
        EXPECT_EQ(many->chain_hash, one->chain_hash) << workers;
        EXPECT_EQ(many->total_bytes, one->total_bytes) << workers;
    }
}

TEST(OnePassOpen, SoundStoreGivesTheBootstrapAndValidationValues) {
    TempDir dir;
    StoreWriter w(dir / "s.v2");
    sound_store(w);
    w.write_index();
    auto store = SessionStoreV2::open(w.root());
    ASSERT_TRUE(store.has_value()) << store.error().display();
    // Repeats the calculation from the raw files: start with 64 zeros, then fold in each frame's
    // digest in index order.
    std::string chain(64, '0');
    std::uint64_t total = 0;
    for (const auto& e : w.entries()) {
        auto bytes = read_file(w.segment(e.segment_seq)).substr(e.byte_offset, e.byte_length);
        // The searched text is 17 characters long, 13 for the name and 4 for quotes and colon, so
        // the digest starts 17 past the match and takes 64 hex digits.
        const auto at = bytes.find("\"payloadSha256\":\"") + 17;
        chain = chain_hash(chain, bytes.substr(at, 64));
        total += e.byte_length;
    }
    EXPECT_EQ(store->chain_hash, chain);
    EXPECT_EQ(store->total_bytes, total);
    EXPECT_EQ(store->last_entry_id, "e0060");
    // The active segment is the highest number, 5, and not the count of segments, which is 3.
    EXPECT_EQ(store->active_segment_seq, 5u);
    EXPECT_EQ(store->next_entry_seq, 61u);
}

// The index read in parts gives the lines the line-by-line reader gives, and nothing
// wherever that reader fails.
TEST(OnePassOpen, IndexReadInPartsGivesTheLinesOfTheLineByLineReader) {
    TempDir dir;
    StoreWriter w(dir / "s.v2");
    sound_store(w, 40);
    const std::string lines = with_index(w);
    std::string crlf;
    // Turns each line end into CR LF, with a second CR where the start offset divides by 3, as it
    // does for the first line at 0. The loop needs a newline at the end of the text: without one,
    // find would return npos and npos + 1 would wrap back to 0.
    for (std::size_t at = 0, next; at < lines.size(); at = next + 1) {
        next = lines.find('\n', at);
        crlf += lines.substr(at, next - at) + (at % 3 == 0 ? "\r\r\n" : "\r\n");
    }
    const std::string reordered =
        R"({"state":"active","crc32c":"0000ABCD","byteLength":7,"byteOffset":0,"frameSeq":1,"segmentSeq":1,"entryId":"x","entrySeq":1,"schema":"s","extra":[1,{"a":null}]})";
    // The unsound texts put good lines before the bad one, and the first has good lines after it
    // too, so with several workers some parts can parse in full while the whole must still fail.
    const struct {
        const char* what;
        std::string text;
        bool sound;
    } cases[] = {
        {"written index", lines, true},
        {"CR LF and CR CR LF ends", crlf, true},
        {"blank and white-space lines", "\n \t\n" + lines + "\u3000\n\r\n\n", true},
        {"no final line end", lines.substr(0, lines.size() - 1), true},
        {"keys in another order, unknown key, spaces", " " + reordered + " \n" + reordered, true},
        {"one line", reordered, true},
        {"empty", "", true},
        {"a line that is not JSON", lines + "{not json\n" + lines, false},
        {"a missing field", lines + R"({"entrySeq":1})" "\n", false},
        {"invalid UTF-8", lines + "\xFF\n", false},
        {"an array of the wrong length", lines + "[1,2]\n", false},
    };
    for (const auto& c : cases) {
        write_file(w.root() / "index" / "offsets.jsonl", c.text);
        const auto expected = SessionStoreV2::load_offset_index(w.root());
        // Checks the case itself first: if the line-by-line loader disagreed with the flag,
        // comparing the other reader with it would prove little.
        ASSERT_EQ(expected.has_value(), c.sound) << c.what;
        // Zero workers must still give a result. Sixty-four exceed the number of lines in every
        // text here except the doubled ones, so parts can have nothing to read.
        for (std::size_t workers : {0, 1, 2, 3, 5, 64}) {
            const auto parts = load_offset_index_in_parts(w.root(), workers);
            ASSERT_EQ(parts.has_value(), c.sound) << c.what << ", " << workers;
            if (c.sound) {
                EXPECT_EQ(*parts, *expected) << c.what << ", " << workers;
            }
        }
    }
    std::filesystem::remove(w.root() / "index" / "offsets.jsonl");
    // A missing file gives an empty list and not the failure result, just as the line-by-line
    // loader treats an absent index.
    EXPECT_EQ(load_offset_index_in_parts(w.root(), 2), std::vector<OffsetIndexEntry>{});
}

}  // namespace
