/*
 * Checks three readers, from the index down to single frames. Index tests write offsets.jsonl by
 * hand and load it, covering accepted spellings and JSON failures. Line tests drive the capped
 * reader directly over a small file. Frame tests take an index entry, usually from the store
 * writer, and read the byte range it names through a handle cache. That cache fixes a segment's
 * length when it opens the file, so the order of appending and reading matters.
 */
#include <gtest/gtest.h>

#include "session_store_v2/line_reader.hpp"
#include "session_store_v2/session_store_v2.hpp"
#include "session_store_v2/store_layout.hpp"
#include "store_writer.hpp"
#include "support/temp_dir.hpp"

using namespace session_store_v2;

namespace {

using store_test::StoreWriter;
using test_support::TempDir;
using test_support::write_file;

std::filesystem::path index_file(const TempDir& dir) { return dir / "index" / "offsets.jsonl"; }

// A complete entry with all nine fields. No segment file backs its range or checksum in these
// tests, and loading still succeeds: the loader parses lines without looking at segments.
const char* kLine =
    R"({"schema":"s","entrySeq":1,"entryId":"a","segmentSeq":1,"frameSeq":1,"byteOffset":0,"byteLength":10,"crc32c":"0000000A","state":"active"})";

TEST(OffsetIndex, AbsentEmptyOrBlankIndexLoadsNoEntries) {
    // The null pointer stands for no file at all. Its cast gives the list one element type, const
    // char*; a bare nullptr next to string literals would not deduce.
    for (const char* text : {static_cast<const char*>(nullptr), "", "\n  \n\t\n"}) {
        TempDir dir;
        if (text) write_file(index_file(dir), text);
        auto entries = SessionStoreV2::load_offset_index(dir.path());
        ASSERT_TRUE(entries.has_value());
        EXPECT_TRUE(entries->empty());
    }
}

TEST(OffsetIndex, AcceptsAnyKeyOrderSpacingUnknownKeysCrlfAndArrayForm) {
    TempDir dir;
    // One file mixes the three spellings, so the form is chosen line by line. In the array form
    // position replaces the key: 3 is entrySeq and the following 2 is segmentSeq, which the last
    // check confirms.
    write_file(index_file(dir),
               std::string(kLine) + "\r\n" +
                   R"({ "state":"x", "crc32c":"B", "byteLength":2, "byteOffset":10, "frameSeq":2, "segmentSeq":1, "entryId":"b", "entrySeq":2, "schema":"s", "more":{} })"
                   "\n" +
                   R"(["s",3,"c",2,1,0,5,"C","active"])" "\n");
    auto entries = SessionStoreV2::load_offset_index(dir.path());
    ASSERT_TRUE(entries.has_value()) << entries.error().display();
    ASSERT_EQ(entries->size(), 3u);
    EXPECT_EQ((*entries)[0].crc32c, "0000000A");
    EXPECT_EQ((*entries)[1].entry_id, "b");
    EXPECT_EQ((*entries)[1].state, "x");
    EXPECT_EQ((*entries)[2].segment_seq, 2u);
}

TEST(OffsetIndex, MalformedLinesFailWithJsonErrors) {
    // The two number cases differ in kind: -1 is an invalid value, while 18446744073709551616,
    // which is 2^64 and one past the largest 64-bit value, is an invalid type. The empty message
    // for "not json" is found in any text, so that case checks just the error kind.
    struct Case {
        std::string line;
        std::string message;
    } cases[] = {
        {R"({"schema":"s","entrySeq":1,"entryId":"a","segmentSeq":1,"frameSeq":1,"byteOffset":0,"byteLength":10,"crc32c":"0"})",
         "missing field `state`"},
        {R"({"schema":"s","entrySeq":1,"entrySeq":1})", "duplicate field `entrySeq`"},
        {R"({"schema":"s","entrySeq":-1})", "invalid value"},
        {R"({"schema":"s","entrySeq":"1"})", "invalid type"},
        {R"({"schema":"s","entrySeq":18446744073709551616})", "invalid type"},
        {"not json", ""},
    };
    for (const auto& c : cases) {
        TempDir dir;
        write_file(index_file(dir), c.line + "\n");
        auto entries = SessionStoreV2::load_offset_index(dir.path());
        ASSERT_FALSE(entries.has_value()) << c.line;
        EXPECT_EQ(entries.error().kind(), error::Error::Kind::Json);
        EXPECT_NE(entries.error().display().find(c.message), std::string::npos) << entries.error().display();
    }
}

TEST(OffsetIndex, SerializesCompactlyInDeclaredOrder) {
    // The id contains a quote, so the expected text shows that strings are escaped as well as that
    // keys come in a fixed order without spaces.
    OffsetIndexEntry entry{std::string(OffsetIndexEntry::kSchema), 7, "id\"1", 2, 3, 40, 50, "0000ABCD", "active"};
    std::string out;
    json::Writer w(out);
    entry.serialize(w);
    EXPECT_EQ(out,
              R"({"schema":"kivo.session_store_v2.offset_index.v1","entrySeq":7,"entryId":"id\"1","segmentSeq":2,"frameSeq":3,"byteOffset":40,"byteLength":50,"crc32c":"0000ABCD","state":"active"})");
}

// The line reader with a small cap stands for the 100 MiB one.
struct LineRead {
    std::vector<std::string> lines;
    std::optional<error::IoError> error;
};

// Collects lines until the reader returns 0 for the end of input or an error. Lines read before an
// error stay in the result, so a test can check both.
LineRead read_lines(const std::string& bytes, std::uint64_t limit) {
    TempDir dir;
    write_file(dir / "f", bytes);
    auto file = platform::File::open(dir / "f", platform::OpenMode::Read);
    EXPECT_TRUE(file.has_value());
    session_store_v2::BufferedReader reader(*file);
    LineRead out;
    for (;;) {
        // The text starts non-empty to show that the reader appends instead of replacing. After a
        // read of n bytes it must be 4 + n long, and the line proper starts at position 4.
        std::string text = "kept";
        auto n = session_store_v2::read_line_limited(reader, text, limit);
        if (!n) {
            out.error = n.error();
            // A failed read must not leave part of a line behind. If it did, the extra "changed:"
            // element would make the caller's comparison of lines fail.
            if (text != "kept") out.lines.push_back("changed:" + text);
            return out;
        }
        if (*n == 0) return out;
        EXPECT_EQ(text.size(), 4 + *n);
        out.lines.push_back(text.substr(4));
    }
}

TEST(LineReader, LinesUpToTheCapIncludingTheirNewline) {
    // "abcd\n" is exactly 5 bytes with its newline, so the cap is inclusive. "xyz" shows that a
    // last line without a newline is returned as it is.
    auto r = read_lines("abcd\nefg\nxyz", 5);
    EXPECT_FALSE(r.error);
    EXPECT_EQ(r.lines, (std::vector<std::string>{"abcd\n", "efg\n", "xyz"}));
    // A last line without "\n" may be exactly the cap long.
    r = read_lines("abcde", 5);
    EXPECT_FALSE(r.error);
    EXPECT_EQ(r.lines, (std::vector<std::string>{"abcde"}));
}

TEST(LineReader, OverlongLineIsInvalidData) {
    // The line has 6 characters before its newline, so it passes the cap of 5 whether or not the
    // newline is counted.
    auto r = read_lines("abcdef\n", 5);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->kind(), error::IoError::Kind::InvalidData);
    EXPECT_EQ(r.error->message(), "Line length exceeds limit of 5 bytes");
}

TEST(LineReader, InvalidUtf8IsInvalidDataAndLeavesTheTextAsItWas) {
    // The literal is split after \xff because d is a hex digit and would otherwise be taken into
    // the escape. The valid first line is still delivered before the error.
    auto r = read_lines("ok\nb\xff" "d\n", 100);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->kind(), error::IoError::Kind::InvalidData);
    EXPECT_EQ(r.error->message(), "stream did not contain valid UTF-8");
    EXPECT_EQ(r.lines, (std::vector<std::string>{"ok\n"}));
}

TEST(LineReader, LongLinesCrossTheBufferAndDefaultCapIs100MiB) {
    // The second line has no newline, so the long read is tried with both ways of ending: 20001
    // bytes, then 20000.
    const std::string line(20000, 'x');
    auto r = read_lines(line + "\n" + line, session_store_v2::kMaxLineBytes);
    EXPECT_FALSE(r.error);
    EXPECT_EQ(r.lines, (std::vector<std::string>{line + "\n", line}));
    EXPECT_EQ(session_store_v2::kMaxLineBytes, 104857600u);
}

// Gives each test its own directory, a writer that fills it and a store rooted there. The members
// are built in this order because writer and store both take their path from dir.
class FrameRead : public ::testing::Test {
protected:
    TempDir dir;
    StoreWriter writer{dir.path()};
    // Only the root is set; the store is not opened. read_frame therefore works here without an
    // index having been loaded or checked.
    SessionStoreV2 store = [&] {
        SessionStoreV2 s;
        s.root = dir.path();
        return s;
    }();

    // Each call gets a new cache, so the segment is opened again and its present length is used.
    // Tests that need one handle across several reads build their own cache.
    error::Result<std::optional<SegmentFrame>> read(const OffsetIndexEntry& entry) {
        SegmentHandleCache cache(store);
        return store.read_frame(cache, entry);
    }
};

TEST_F(FrameRead, ReadsTheFrameAtItsByteRange) {
    writer.add("a");
    // b lies behind a in the same segment, so a read that ignored the byte offset would return a
    // instead.
    const auto b = writer.add("b", "a");
    auto frame = read(b);
    ASSERT_TRUE(frame.has_value()) << frame.error().display();
    ASSERT_TRUE(frame->has_value());
    EXPECT_EQ((*frame)->entry_id, "b");
    EXPECT_EQ((*frame)->parent_entry_id, "a");
    EXPECT_EQ((*frame)->payload, store_test::entry_payload("b", "a"));
    EXPECT_EQ((*frame)->entry_seq, 2u);
}

TEST_F(FrameRead, MissingSegmentFileIsNoFrame) {
    auto entry = writer.add("a");
    // The result has two layers: a missing file is a successful read holding no frame, not an
    // error.
    entry.segment_seq = 9;
    auto frame = read(entry);
    ASSERT_TRUE(frame.has_value());
    EXPECT_FALSE(frame->has_value());
}

TEST_F(FrameRead, RangeChecksComeBeforeAnyRead) {
    auto entry = writer.add("a");
    const auto length = std::filesystem::file_size(writer.segment(1));
    const auto path = writer.segment(1).string();

    auto overflow = entry;
    // The sum wraps: (2^64 - 10) + 20 becomes 10, which could pass as a position inside the file.
    // Overflow must therefore be detected before the end is compared with the length.
    overflow.byte_offset = UINT64_MAX - 9;
    overflow.byte_length = 20;
    EXPECT_EQ(read(overflow).error().display(), "Session error: index byte range overflow");

    auto beyond = entry;
    // The segment holds one frame, so its entry ends exactly at the file length and one more byte
    // gives end = length + 1.
    beyond.byte_length += 1;
    EXPECT_EQ(read(beyond).error().display(),
              fmt::format("Session error: index out of bounds for segment {}: end={} len={}", path, length + 1, length));

    auto empty = entry;
    // An empty range passes the bounds checks and fails only later, because empty text is not a
    // JSON frame.
    empty.byte_length = 0;
    EXPECT_EQ(read(empty).error().kind(), error::Error::Kind::Json);
}

TEST_F(FrameRead, FrameLimitIs100MiB) {
    auto entry = writer.add("a");
    // A sparse segment long enough for the largest frames.
    ASSERT_TRUE(session_store_v2::truncate_segment(writer.segment(1), 104857601).has_value());
    store.repair = true;
    entry.byte_offset = 0;
    // One byte over the cap, with the file lengthened to match, so the bounds check passes and the
    // size limit is what refuses the read.
    entry.byte_length = 104857601;
    EXPECT_EQ(read(entry).error().display(), "Session error: frame byte length 104857601 exceeds limit");
    // Exactly 100 MiB is still allowed. The error kind changes to Json, which shows that the read
    // got past the limit.
    entry.byte_length = 104857600;
    EXPECT_EQ(read(entry).error().kind(), error::Error::Kind::Json);  // read, then not one frame
}

TEST_F(FrameRead, FrameShapes) {
    // These frames carry a digest of "h" and a byte count of 1 that do not fit the payloads, and
    // the index entry has a checksum of "0". The successful cases show that read_frame parses
    // without comparing any of these.
    struct Case {
        const char* what;
        std::string line;
        std::optional<std::string> parent;
        std::optional<std::string> payload;  // nullopt: the read fails with a JSON error
    } cases[] = {
        {"null parent",
         R"({"schema":"x","segmentSeq":1,"frameSeq":1,"entrySeq":1,"entryId":"a","parentEntryId":null,"entryType":"t","timestamp":"t","payloadSha256":"h","payloadBytes":1,"payload":1})",
         std::nullopt, "1"},
        {"absent parent, payload kept verbatim",
         R"({"schema":"x","segmentSeq":1,"frameSeq":1,"entrySeq":1,"entryId":"a","entryType":"t","timestamp":"t","payloadSha256":"h","payloadBytes":1,"payload":{ "k" : [1, 2] }})",
         std::nullopt, R"({ "k" : [1, 2] })"},
        {"string payload, CRLF end",
         R"({"schema":"x","segmentSeq":1,"frameSeq":1,"entrySeq":1,"entryId":"a","parentEntryId":"p","entryType":"t","timestamp":"t","payloadSha256":"h","payloadBytes":1,"payload":"s"})"
         "\r",
         "p", R"("s")"},
        {"array form",
         R"(["x",1,1,1,"a",null,"t","t","h",1,null])", std::nullopt, "null"},
        {"no payload",
         R"({"schema":"x","segmentSeq":1,"frameSeq":1,"entrySeq":1,"entryId":"a","entryType":"t","timestamp":"t","payloadSha256":"h","payloadBytes":1})",
         std::nullopt, std::nullopt},
        {"two lines", R"({"schema":"x"})" "\n" R"({"schema":"y"})", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        TempDir here;
        write_file(here / "segments" / "0000000000000001.seg", c.line + "\n");
        SessionStoreV2 s;
        s.root = here.path();
        SegmentHandleCache cache(s);
        // The length takes in the newline added when writing. For the CRLF case the "\r" is
        // already part of the line, so both end bytes are covered. In the two-line case the range
        // spans two JSON values, which is not one frame.
        OffsetIndexEntry entry{"s", 1, "a", 1, 1, 0, c.line.size() + 1, "0", "active"};
        auto frame = s.read_frame(cache, entry);
        if (!c.payload) {
            ASSERT_FALSE(frame.has_value()) << c.what;
            EXPECT_EQ(frame.error().kind(), error::Error::Kind::Json) << c.what;
            continue;
        }
        ASSERT_TRUE(frame.has_value()) << c.what << ": " << frame.error().display();
        ASSERT_TRUE(frame->has_value()) << c.what;
        EXPECT_EQ((*frame)->parent_entry_id, c.parent) << c.what;
        // The payload is compared as text, so the spaces inside { "k" : [1, 2] } must survive.
        // Parsing and writing it again would lose them.
        EXPECT_EQ((*frame)->payload, *c.payload) << c.what;
    }
}

TEST_F(FrameRead, OneHandleServesConsecutiveFramesOfASegment) {
    const auto a = writer.add("a");
    const auto b = writer.add("b", "a");
    SegmentHandleCache cache(store);
    ASSERT_TRUE(store.read_frame(cache, a).has_value());
    // The length was taken when the handle was opened: a frame appended since is
    // beyond it for this cache.
    const auto c = writer.add("c", "b");
    ASSERT_TRUE(store.read_frame(cache, b).has_value());
    auto late = store.read_frame(cache, c);
    ASSERT_FALSE(late.has_value());
    EXPECT_NE(late.error().text().find("index out of bounds"), std::string::npos);
    // A new cache opens the file again and takes the longer length, so the same entry that failed
    // above is now in bounds.
    SegmentHandleCache fresh(store);
    EXPECT_TRUE(store.read_frame(fresh, c).has_value());
}

}  // namespace
