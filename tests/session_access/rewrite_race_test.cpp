#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>

#include <fmt/format.h>

#include "session/jsonl_reader.hpp"
#include "session/session_file_lock.hpp"
#include "session_access/save.hpp"
#ifndef _WIN32
#include "support/child_process.hpp"
#endif
#include "support/rename_over_open.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

session::Session new_session(const fs::path& dir) {
    session::Session s;
    s.header.type = "session";
    s.header.version = 3;
    s.header.id = "race";
    s.header.timestamp = "2025-12-14T19:56:32.123Z";
    s.header.cwd = "/w";
    s.sessions_dir = dir;
    s.path = dir / "race.jsonl";
    return s;
}

void add_entry(session::Session& s, const std::string& id) {
    session::LabelEntry e;
    e.id = id;
    e.parent_id = s.last_entry_id;
    e.timestamp = "t";
    e.target_id = "x";
    s.entries.emplace_back(std::move(e));
    s.last_entry_id = id;
}

session_access::SaveOptions quiet() {
    session_access::SaveOptions options;
    options.update_index = [](const session::IndexRowUpdate&) {};
    options.append.lock_limit = 30s;
    return options;
}

std::multiset<std::string> ids_on_disk(const fs::path& path, std::size_t& corrupted) {
    auto loaded = session::open_jsonl(path);
    EXPECT_TRUE(loaded) << loaded.error().display();
    std::multiset<std::string> ids;
    if (!loaded) return ids;
    for (const auto& e : loaded->session.entries) ids.insert(*e.base().id);
    corrupted = loaded->corrupted_entries.size();
    return ids;
}

#ifndef _WIN32  // the writers are forked copies of this process
// Other processes append under the session file lock while this one rewrites the file
// again and again (a dirty header each time): no appended line is lost or doubled.
TEST(RewriteRace, AppendsOfOtherProcessesSurviveFullRewrites) {
    test_support::TempDir dir;
    auto s = new_session(dir.path());
    add_entry(s, "own-0");
    ASSERT_TRUE(session_access::save_session(s, quiet()));

    constexpr int kChildren = 4;
    constexpr int kLines = 150;
    std::vector<std::unique_ptr<test_support::Child>> children;
    for (int c = 0; c < kChildren; ++c)
        children.push_back(std::make_unique<test_support::Child>([&, c] {
            for (int i = 0; i < kLines; ++i) {
                const auto line = fmt::format(R"({{"type":"label","id":"c{}-{}","timestamp":"t","targetId":"x"}})", c, i) + "\n";
                if (!session::append_under_file_lock(*s.path, line, {.lock_limit = 30s})) return 1;
            }
            return 0;
        }));
    int own = 1;
    for (int round = 0; round < 60; ++round) {
        add_entry(s, fmt::format("own-{}", own++));
        if (round % 3 != 2) s.header_dirty = true;  // mostly full rewrites, some appends
        auto saved = session_access::save_session(s, quiet());
        ASSERT_TRUE(saved) << saved.error().display();
    }
    for (auto& child : children) {
        const auto code = child->wait(60s);
        ASSERT_TRUE(code.has_value());
        EXPECT_EQ(*code, 0);
    }
    s.header_dirty = true;
    ASSERT_TRUE(session_access::save_session(s, quiet()));

    std::size_t corrupted = 0;
    const auto ids = ids_on_disk(*s.path, corrupted);
    EXPECT_EQ(corrupted, 0u);
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(kChildren * kLines + own));
    for (int c = 0; c < kChildren; ++c)
        for (int i = 0; i < kLines; ++i) EXPECT_EQ(ids.count(fmt::format("c{}-{}", c, i)), 1u) << c << "-" << i;
    for (int i = 0; i < own; ++i) EXPECT_EQ(ids.count(fmt::format("own-{}", i)), 1u) << i;
}
// Two processes keep the session open and save to it, mostly by full rewrites and now
// and then by an append (reading the file afresh only after a refused rewrite), while
// two more append under the lock: every acknowledged line is on disk once, none torn.
TEST(RewriteRace, TwoRewritersAndTwoAppendersLoseNoAcknowledgedLine) {
    test_support::TempDir dir;
    auto s = new_session(dir.path());
    add_entry(s, "start");
    ASSERT_TRUE(session_access::save_session(s, quiet()));
    const auto path = *s.path;

    constexpr int kRewrites = 30;
    constexpr int kAppends = 60;
    std::vector<std::unique_ptr<test_support::Child>> children;
    for (int w = 0; w < 2; ++w)
        children.push_back(std::make_unique<test_support::Child>([&, w] {
            auto reload = [&]() -> std::optional<session::Session> {
                auto loaded = session::open_jsonl(path);
                if (!loaded) return std::nullopt;
                loaded->session.sessions_dir = dir.path();
                return std::move(loaded->session);
            };
            auto mine = reload();
            for (int i = 0; i < kRewrites && mine; ++i) {
                for (int attempt = 0;; ++attempt) {
                    if (attempt == 500) return 1;
                    add_entry(*mine, fmt::format("r{}-{}", w, i));
                    if (i % 3 != 2) mine->header_dirty = true;
                    auto saved = session_access::save_session(*mine, quiet());
                    if (saved) break;
                    if (saved.error().display().find("not overwriting it") == std::string::npos) return 3;
                    mine = reload();
                    if (!mine) return 2;
                }
            }
            return mine ? 0 : 2;
        }));
    for (int c = 0; c < 2; ++c)
        children.push_back(std::make_unique<test_support::Child>([&, c] {
            for (int i = 0; i < kAppends; ++i) {
                const auto line = fmt::format(R"({{"type":"label","id":"c{}-{}","timestamp":"t","targetId":"x"}})", c, i) + "\n";
                if (!session::append_under_file_lock(path, line, {.lock_limit = 30s})) return 1;
            }
            return 0;
        }));
    for (auto& child : children) {
        const auto code = child->wait(120s);
        ASSERT_TRUE(code.has_value());
        EXPECT_EQ(*code, 0);
    }

    std::size_t corrupted = 0;
    const auto ids = ids_on_disk(path, corrupted);
    EXPECT_EQ(corrupted, 0u);
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(1 + 2 * kRewrites + 2 * kAppends));
    EXPECT_EQ(ids.count("start"), 1u);
    for (int w = 0; w < 2; ++w)
        for (int i = 0; i < kRewrites; ++i) EXPECT_EQ(ids.count(fmt::format("r{}-{}", w, i)), 1u) << w << "-" << i;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kAppends; ++i) EXPECT_EQ(ids.count(fmt::format("c{}-{}", c, i)), 1u) << c << "-" << i;
}
#endif


// A session file that another writer replaced since it was read is not overwritten.
TEST(RewriteRace, AFileReplacedSinceItWasReadIsNotOverwritten) {
    test_support::TempDir dir;
    auto s = new_session(dir.path());
    add_entry(s, "a");
    ASSERT_TRUE(session_access::save_session(s, quiet()));
    const std::string theirs = R"({"type":"session","id":"race","timestamp":"t","cwd":"/w"})"
                               "\n"
                               R"({"type":"label","id":"theirs","timestamp":"t","targetId":"x"})"
                               "\n";
    test_support::write_file(dir / "other", theirs);
    fs::rename(dir / "other", *s.path);
    add_entry(s, "b");
    s.header_dirty = true;
    auto r = session_access::save_session(s, quiet());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), error::Error::Kind::Session);
    EXPECT_NE(r.error().display().find("not overwriting it"), std::string::npos) << r.error().display();
    EXPECT_EQ(test_support::read_file(*s.path), theirs);
}

// Runs the steps of another writer: in a process of its own where the system forks,
// otherwise here (its session and file handles are its own either way). Gives its code.
int as_other_writer(const std::function<int()>& body) {
#ifndef _WIN32
    return test_support::run_in_child(body, 60s).value_or(-1);
#else
    return body();
#endif
}

platform::FileId file_id_at(const fs::path& path) {
    auto file = platform::File::open(path, platform::OpenMode::Read);
    EXPECT_TRUE(file);
    if (!file) return {};
    auto id = file->id();
    EXPECT_TRUE(id);
    return id.value_or(platform::FileId{});
}

// B reads the session; C appends c1 under the lock; A reads it (with c1), shortens
// the header and rewrites it again and again, until its file has the number B's file
// had, where the file system hands numbers on (otherwise B's mark is given that number,
// as such a file system would). B's rewrite, after an append of its own or not, must
// not take A's bytes for its own continuation: the file keeps every acknowledged line
// once, and no line is torn.
TEST(RewriteRace, AStaleRewriteNeverTakesBytesOfAFileThatReplacedItsOwn) {
    KIVO_SKIP_UNLESS_RENAME_OVER_OPEN_FILES();  // a full rewrite replaces the file it holds locked
    for (const bool b_appends_first : {false, true}) {
        SCOPED_TRACE(b_appends_first ? "B appends, then rewrites" : "B rewrites");
        test_support::TempDir dir;
        const auto path = dir / "race.jsonl";
        auto first = new_session(dir.path());
        first.header.cwd = "/a/rather/long/working/directory/name";
        add_entry(first, "e0");
        add_entry(first, "e1");
        ASSERT_TRUE(session_access::save_session(first, quiet()));

        auto b = session::open_jsonl(path);
        ASSERT_TRUE(b);
        auto sb = std::move(b->session);
        sb.sessions_dir = dir.path();
        ASSERT_TRUE(sb.disk);
        const auto b_file = sb.disk->file;

        ASSERT_EQ(as_other_writer([&] {
                      const std::string c1 = R"({"type":"label","id":"c1","parentId":"e1","timestamp":"t","targetId":"x"})";
                      return session::append_under_file_lock(path, c1 + "\n") ? 0 : 1;
                  }),
                  0);

        const int a_code = as_other_writer([&] {
            auto a = session::open_jsonl(path);
            if (!a || a->session.entries.size() != 3) return 1;
            auto sa = std::move(a->session);
            sa.sessions_dir = dir.path();
            sa.header.cwd = "/w";
            for (int round = 0; round < 40; ++round) {
                if (round < 2) add_entry(sa, fmt::format("a{}", round + 1));
                sa.header_dirty = true;
                if (!session_access::save_session(sa, quiet())) return 2;
                if (round >= 1 && file_id_at(path) == b_file) return 0;
            }
            return 3;  // no number was handed on
        });
        ASSERT_TRUE(a_code == 0 || a_code == 3) << a_code;
        const std::string a_file = test_support::read_file(path);
        if (a_code == 3) sb.disk->file = file_id_at(path);

        std::multiset<std::string> acknowledged{"e0", "e1", "c1", "a1", "a2"};
        add_entry(sb, "b1");
        if (b_appends_first) {
            // An append lands at the end of whatever file is there now.
            ASSERT_TRUE(session_access::save_session(sb, quiet()));
            acknowledged.insert("b1");
            add_entry(sb, "b2");
        }
        sb.header_dirty = true;
        auto r = session_access::save_session(sb, quiet());
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().kind(), error::Error::Kind::Session);
        EXPECT_NE(r.error().display().find("not overwriting it"), std::string::npos) << r.error().display();
        if (!b_appends_first) {
            EXPECT_EQ(test_support::read_file(path), a_file);
        }

        std::size_t corrupted = 0;
        EXPECT_EQ(ids_on_disk(path, corrupted), acknowledged);
        EXPECT_EQ(corrupted, 0u);
        auto header = session::open_jsonl(path);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->session.header.cwd, "/w");
    }
}

// A load that met a line still being written holds only the bytes before it, so the
// rewrite keeps the line in its finished form.
TEST(RewriteRace, ATornLastLineIsKeptInTheFormItIsFinishedIn) {
    KIVO_SKIP_UNLESS_RENAME_OVER_OPEN_FILES();  // a full rewrite replaces the file it holds locked
    test_support::TempDir dir;
    const auto path = dir / "race.jsonl";
    const std::string header = R"({"type":"session","id":"race","timestamp":"t","cwd":"/w"})";
    const std::string done = R"({"type":"label","id":"late","timestamp":"t","targetId":"x"})";
    test_support::write_file(path, header + "\n" + done.substr(0, 20));
    auto loaded = session::open_jsonl(path);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->corrupted_entries.size(), 1u);
    auto s = std::move(loaded->session);
    test_support::write_file(dir / "tail", done.substr(20) + "\n");
    {
        // The writer finishes its line in place.
        auto tail = test_support::read_file(dir / "tail");
        auto file = platform::File::open(path, platform::OpenMode::Append);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->write_all(tail));
    }
    s.sessions_dir = dir.path();
    add_entry(s, "mine");
    s.header_dirty = true;
    ASSERT_TRUE(session_access::save_session(s, quiet()));
    std::size_t corrupted = 0;
    EXPECT_EQ(ids_on_disk(path, corrupted), (std::multiset<std::string>{"late", "mine"}));
    EXPECT_EQ(corrupted, 0u);
}

}  // namespace
