#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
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
