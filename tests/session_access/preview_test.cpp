/*
 * Opens sessions for preview from a JSONL file, a SQLite file or a store v2 folder beside the
 * JSONL file, and checks which source was used and which warnings were given. The tests prepare
 * files in a temporary folder and shift modification times, because these decide whether the store
 * or the JSONL file is read. Entry ids serve as the fingerprint of the source: where both exist,
 * the store holds different entries from the file. The last tests cover reading just the header
 * line and splitting off a path's extension.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "session_access/preview.hpp"
#include "session_sqlite/session_file.hpp"
#include "session_store_v2/store_layout.hpp"
#include "store_writer.hpp"
#include "support/os_text.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::TempDir;
using test_support::write_file;

// Carries provider, model and profile, which the header test further down expects back as
// "openai/gpt/coder".
const std::string kHeader = R"({"type":"session","id":"s1","timestamp":"t","cwd":"/w","provider":"openai","modelId":"gpt","agentProfile":"coder"})";
const std::string kLabelA = R"({"type":"label","id":"a","timestamp":"t","targetId":"x"})";
// Names `a` as its parent, so it is an orphan unless `kLabelA` is loaded with it.
const std::string kLabelB = R"({"type":"label","id":"b","parentId":"a","timestamp":"t","targetId":"x"})";

// Dereferences each id without a check, so it may be used only on sessions whose entries all have
// one.
std::vector<std::string> ids(const session::Session& s) {
    std::vector<std::string> out;
    for (const auto& e : s.entries) out.push_back(*e.base().id);
    return out;
}

// Collects warning lines in the order they arrive. The sink holds a pointer to this object, so the
// object must stay in place and outlive each call that uses the sink.
struct Warnings {
    std::vector<std::string> lines;
    session_access::WarningSink sink() {
        // The text arrives as a view, so it is copied into a string of its own.
        return [this](std::string_view l) { lines.emplace_back(l); };
    }
};

// Moves the time back from the file's present time, not from now, so repeated calls add up.
void age(const fs::path& p, std::chrono::seconds by) { fs::last_write_time(p, fs::last_write_time(p) - by); }

TEST(OpenSessionForPreview, JsonlWithWarnings) {
    TempDir dir;
    const auto path = dir / "s.jsonl";
    write_file(path, kHeader + "\n" + kLabelA + "\n{bad\n\"\xff\"\n" +
                         R"({"type":"label","id":"c","parentId":"gone","timestamp":"t","targetId":"x"})" + "\n");
    Warnings w;
    auto s = session_access::open_session_for_preview(path, w.sink());
    ASSERT_TRUE(s) << s.error().display();
    EXPECT_EQ(ids(*s), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(w.lines, (std::vector<std::string>{
                           "Warning: Skipping corrupted entry at line 3 in session file: key must be a string at line 1 column 2",
                           "Warning: Skipping corrupted entry at line 4 in session file: IO error reading line: stream did not contain valid UTF-8",
                           "Warning: Skipped 2 corrupted entries while loading session",
                           "Warning: Entry c references missing parent gone",
                           "Warning: Detected 1 orphaned parent links while loading session",
                       }));
}

// Both extensions are tried because they lead to different readers, and the caller must see the
// same error from either.
TEST(OpenSessionForPreview, MissingPathIsSessionNotFound) {
    for (const char* name : {"none.jsonl", "none.sqlite"}) {
        auto r = session_access::open_session_for_preview(fs::path("/nonexistent/kivo") / name);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().display(), "Session not found: " + test_support::shown(fs::path("/nonexistent/kivo") / name));
    }
}

// Entry `z` has a missing parent like `c` in the JSONL test, but on the SQLite route it brings no
// warning.
TEST(OpenSessionForPreview, SqliteSessionFileWithoutWarnings) {
    TempDir dir;
    const auto path = dir / "s.sqlite";
    auto header = session::SessionHeader::from_json_str(kHeader);
    auto orphan = session::SessionEntry::from_json_str(R"({"type":"label","id":"z","parentId":"gone","timestamp":"t","targetId":"x"})");
    ASSERT_TRUE(header && orphan);
    ASSERT_TRUE(session_sqlite::save_full(path, *header, {*orphan}));
    Warnings w;
    auto s = session_access::open_session_for_preview(path, w.sink());
    ASSERT_TRUE(s) << s.error().display();
    EXPECT_TRUE(s->prefer_sqlite);
    EXPECT_EQ(ids(*s), (std::vector<std::string>{"z"}));
    EXPECT_TRUE(w.lines.empty());

    // Only the exact lower-case extension means SQLite.
    const auto upper = dir / "s.SQLITE";
    // The file holds JSONL text, so loading it succeeds only if the upper-case extension is not
    // taken as SQLite.
    write_file(upper, kHeader + "\n" + kLabelA + "\n");
    auto as_jsonl = session_access::open_session_for_preview(upper);
    ASSERT_TRUE(as_jsonl) << as_jsonl.error().display();
    EXPECT_FALSE(as_jsonl->prefer_sqlite);
}

// Goes through three states of one session: a store newer than the JSONL file, a store older than
// it, and a newer store that fails to read. The file holds only `a` while the first store holds
// `a` and `b`, so the ids tell which was read.
TEST(OpenSessionForPreview, CurrentStoreV2IsReadAndAStaleOrBrokenOneFallsBackToJsonl) {
    TempDir dir;
    const auto path = dir / "s.jsonl";
    write_file(path, kHeader + "\n" + kLabelA + "\n");
    store_test::StoreWriter store(session_store_v2::store_dir_for(path));
    store.add("a");
    store.add("b", std::string("a"));
    store.write_index();
    // The store was written after the file; the extra minute keeps the order clear even where file
    // times are coarse.
    age(path, std::chrono::seconds(60));

    auto from_store = session_access::open_session_for_preview(path);
    ASSERT_TRUE(from_store) << from_store.error().display();
    EXPECT_EQ(ids(*from_store), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(from_store->v2_store_dir, session_store_v2::store_dir_for(path));

    // A JSONL file written after the store is read directly and the store is untouched.
    const auto before = store_test::snapshot_files(store.root());
    // Puts the file's time a minute ahead of now, which makes the store the older of the two.
    fs::last_write_time(path, fs::file_time_type::clock::now() + std::chrono::seconds(60));
    auto from_file = session_access::open_session_for_preview(path);
    ASSERT_TRUE(from_file);
    EXPECT_EQ(ids(*from_file), (std::vector<std::string>{"a"}));
    EXPECT_EQ(store_test::snapshot_files(store.root()), before);

    // A store that cannot be read gives the JSONL session, with no error.
    fs::remove_all(store.root());
    // The old folder is removed first, so the new store holds none of its segments or index.
    store_test::StoreWriter broken(session_store_v2::store_dir_for(path));
    broken.add("a");
    // The recorded hash is 64 times `f` and does not match the payload, so the frame is complete
    // but fails its check.
    broken.add(store_test::FrameSpec{.entry_id = "b", .parent = "a", .payload = store_test::entry_payload("b", "a"),
                                     .payload_sha256 = std::string(64, 'f')});
    broken.write_index();
    // The file's time was a minute ahead, so an hour back leaves it about 59 minutes in the past.
    // The store is then the newer one, and its age cannot be the reason for the fallback.
    age(path, std::chrono::seconds(3600));
    Warnings w;
    auto fallback = session_access::open_session_for_preview(path, w.sink());
    ASSERT_TRUE(fallback) << fallback.error().display();
    EXPECT_EQ(ids(*fallback), (std::vector<std::string>{"a"}));
    EXPECT_FALSE(fallback->v2_store_dir);
    EXPECT_TRUE(w.lines.empty());  // nothing is said about the store
}

// A store v2 whose last indexed frame was cut short: the preview reads the rest and
// says that an entry was left out.
TEST(OpenSessionForPreview, ADamagedLastStoreFrameIsAWarning) {
    // The JSONL file gets only a header, so entry `a` can come from nowhere but the store.
    TempDir dir;
    const auto path = dir / "s.jsonl";
    write_file(path, kHeader + "\n");
    store_test::StoreWriter store(session_store_v2::store_dir_for(path));
    store.add("a");
    const auto last = store.add("b", std::string("a"));
    store.write_index();
    // Keeps everything before `b` and the first 5 bytes of its frame. The index was written before
    // the cut and still lists `b`, which is how the loss is noticed.
    fs::resize_file(store.segment(1), last.byte_offset + 5);
    age(path, std::chrono::seconds(60));
    Warnings w;
    auto s = session_access::open_session_for_preview(path, w.sink());
    ASSERT_TRUE(s) << s.error().display();
    EXPECT_EQ(ids(*s), (std::vector<std::string>{"a"}));
    // Stops here on a wrong count, since the lines are indexed below.
    ASSERT_EQ(w.lines.size(), 2u);
    EXPECT_TRUE(w.lines[0].starts_with("Warning: Skipping corrupted entry at line 2 in session file: Session error: "
                                       "damaged frame left out of the store index: entry_id=b: "))
        << w.lines[0];
    EXPECT_EQ(w.lines[1], "Warning: Skipped 1 corrupted entries while loading session");
}

TEST(OpenSessionForPreview, AsyncDeliversTheResultOnTheReceiver) {
    TempDir dir;
    const auto path = dir / "s.jsonl";
    write_file(path, kHeader + "\n" + kLabelA + "\n" + kLabelB + "\n");
    auto rx = session_access::open_session_for_preview_async(path);
    auto result = rx.receive();
    // There are two layers: the outer one says whether a result was delivered, the inner one
    // whether the open succeeded.
    ASSERT_TRUE(result && *result);
    EXPECT_EQ(ids(**result), (std::vector<std::string>{"a", "b"}));
}

// The broken second lines in `a` and `h` show that nothing after the first line is parsed. An
// empty file and a `.sqlite` file give a header without a route instead of an error. A leading
// line break makes the first line empty, and that is a parse error.
TEST(ReadSessionHeader, RouteFromTheFirstLineAlone) {
    TempDir dir;
    struct Case {
        std::string name;
        // Without a value the file is not created, which differs from an empty string, where it
        // exists with no bytes.
        std::optional<std::string> content;
        std::string expected;  // "provider/model/profile" or the error text's start
    };
    const Case cases[] = {
        {"a.jsonl", kHeader + "\r\n{broken", "openai/gpt/coder"},
        {"b.jsonl", R"({"type":"session","id":"i","timestamp":"t","cwd":"/w"})", "-/-/-"},
        {"c.jsonl", std::string(""), "-/-/-"},
        {"d.sqlite", std::string("not even sqlite"), "-/-/-"},
        {"e.jsonl", std::string("\n") + kHeader, "parse session header: EOF while parsing a value"},
        {"f.jsonl", std::nullopt, "open session header: " + test_support::file_not_found_message()},
        {"g.jsonl", std::string("\"\xff\"\n"), "read session header: stream did not contain valid UTF-8"},
        // A first line longer than one read of the file's start.
        {"h.jsonl",
         R"({"type":"session","id":"s1","timestamp":"t","cwd":")" + std::string(9000, 'w') +
             R"(","provider":"anthropic","modelId":"m","agentProfile":"long"})" "\n{broken",
         "anthropic/m/long"},
    };
    for (const auto& c : cases) {
        const auto path = dir / c.name;
        if (c.content) write_file(path, *c.content);
        auto r = session_access::read_session_header(path);
        std::string got;
        // Success and failure are folded into one string so that a single column can hold either;
        // absent parts show as "-".
        if (r)
            got = r->provider.value_or("-") + "/" + r->model_id.value_or("-") + "/" + r->agent_profile.value_or("-");
        else
            got = r.error();
        // Comparing only the start lets the table leave out the position that may follow a parser
        // message.
        EXPECT_TRUE(got.starts_with(c.expected)) << c.name << ": " << got;
    }
}

// Only the part after the last dot counts, and its case is kept. A leading dot belongs to the
// name, so `.sqlite` has no extension.
TEST(PathExtension, Table) {
    EXPECT_EQ(session_access::path_extension("/a/b.sqlite"), "sqlite");
    EXPECT_EQ(session_access::path_extension("/a/.sqlite"), std::nullopt);
    EXPECT_EQ(session_access::path_extension("/a/b"), std::nullopt);
    EXPECT_EQ(session_access::path_extension("/a/b.tar.JSONL"), "JSONL");
    EXPECT_EQ(session_access::path_extension(".."), std::nullopt);
}

}  // namespace
