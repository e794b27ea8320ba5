#include <algorithm>
#include <random>
#include <tuple>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "session_index/rebuild.hpp"
#include "session_index/summarize.hpp"
#include "session_index/index_rows.hpp"
#include "support/temp_dir.hpp"

using namespace session_index;

namespace {

namespace fs = std::filesystem;
using namespace index_fixtures;

// A sessions directory like the rebuild benchmark's, only smaller: JSONL sessions of
// mixed lengths (messages, model changes, named and unnamed session_info lines,
// blank, broken, CR LF ended and non-UTF-8 lines), SQLite sessions answering from
// their meta rows or counted from their entries, and files that are skipped.
class SummariesCorpus : public ::testing::Test {
protected:
    SummariesCorpus() {
        std::mt19937 rnd(20261217);
        auto roll = [&](unsigned n) { return static_cast<unsigned>(rnd() % n); };
        for (int i = 0; i < 160; ++i) {
            const auto dir = sessions() / fmt::format("--work-p{}--", i % 7);
            fs::create_directories(dir);
            const auto id = fmt::format("s{:03}", i);
            if (i % 16 == 5) {
                std::vector<std::string> entries;
                for (unsigned n = roll(30); n > 0; --n) entries.push_back(entry(roll, n));
                std::vector<std::pair<std::string, std::string>> meta;
                if (roll(2) == 0) meta = {{"message_count", std::to_string(roll(100))}, {"name", "from meta"}};
                else meta = {{"message_count", "n/a"}, {"name", ""}};
                write_sqlite_session(dir / (id + ".sqlite"), header_line(id), entries, meta);
                continue;
            }
            std::string text;
            if (i % 23 != 3) text = header_line(id, fmt::format("/work/p{}", i % 7)) + "\n";
            if (i % 31 == 7) text = "{\"type\":\"session\"}\n";  // not a header
            for (unsigned n = roll(i % 10 == 0 ? 3000 : 120); n > 0; --n) {
                const std::string line = entry(roll, n);
                switch (roll(40)) {
                case 0: text += "\n"; break;
                case 1: text += "{broken json\n"; break;
                case 2: text += line + "\r\n"; break;
                case 3: text += line.substr(0, line.size() - 2) + "\xFF\"}\n"; break;
                default: text += line + "\n";
                }
            }
            test_support::write_file(dir / (id + ".jsonl"), text);
        }
        test_support::write_file(sessions() / "notes.JSONL", header_line("upper") + "\n");
        test_support::write_file(sessions() / "session-index.sqlite-wal", header_line("wal") + "\n");
    }

    template <class Roll>
    static std::string entry(Roll& roll, unsigned n) {
        const auto id = fmt::format("e{}", n);
        switch (roll(8)) {
        case 0: return model_change_line(id);
        case 1: return session_info_line(id, roll(3) == 0 ? std::nullopt : std::optional(fmt::format("name {}", n)));
        default: return user_message_line(id, fmt::format("text {} caf\u00e9 \\\" {}", n, std::string(roll(200), 'x')));
        }
    }

    fs::path sessions() const { return dir / "sessions"; }

    test_support::TempDir dir;
    test_support::ScopedEnv agent_env{"KIVO_CODING_AGENT_DIR", (dir / "agent").string()};
    test_support::ScopedEnv sessions_env{"KIVO_SESSIONS_DIR", (dir / "sessions").string()};
};

// One file after the other, each through its own summary: what the rebuild gave
// before it read files on several threads.
std::vector<SessionIndexRow> one_by_one(const std::vector<fs::path>& files) {
    std::vector<SessionIndexRow> rows;
    for (const auto& path : files) {
        if (path.extension() != ".sqlite") {
            if (auto row = summarize_jsonl(path)) rows.push_back(std::move(*row));
            continue;
        }
        auto summary = summarize_sqlite(path);
        auto stats = session_file_stats(path);
        if (!summary || !stats) continue;
        rows.push_back(SessionIndexRow{path.string(), summary->header.id, summary->header.cwd,
                                       summary->header.timestamp, summary->message_count, stats->last_modified_ms,
                                       stats->size_bytes, summary->name});
    }
    return rows;
}

TEST_F(SummariesCorpus, EveryWorkerCountGivesTheRowsOfOneFileAfterTheOther) {
    const auto files = collect_session_files(sessions());
    ASSERT_EQ(files.size(), 160u);
    const auto expected = one_by_one(files);
    // Some files are skipped, most are not, and some carry names and counts.
    ASSERT_GT(expected.size(), 140u);
    ASSERT_LT(expected.size(), files.size());
    std::size_t named = 0;
    for (const auto& row : expected) named += row.name.has_value();
    ASSERT_GT(named, 20u);
    for (std::size_t workers : {0, 1, 2, 3, 8, 64}) {
        EXPECT_EQ(summarize_files(files, workers), expected) << workers << " workers";
    }
}

// No companion file is left behind or removed, and nothing is written: the next
// rebuild measures the same sizes and times.
TEST_F(SummariesCorpus, SummariesLeaveTheSessionFilesAsTheyWere) {
    auto listing = [&] {
        std::vector<std::tuple<fs::path, std::uintmax_t, fs::file_time_type>> out;
        for (const auto& entry : fs::recursive_directory_iterator(sessions()))
            if (entry.is_regular_file()) out.emplace_back(entry.path(), entry.file_size(), entry.last_write_time());
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto files = collect_session_files(sessions());
    const auto before = listing();
    (void)summarize_files(files, 4);
    EXPECT_EQ(listing(), before);
}

TEST_F(SummariesCorpus, NoFilesGiveNoRows) {
    EXPECT_TRUE(summarize_files({}, 0).empty());
    EXPECT_TRUE(summarize_files({sessions() / "absent.jsonl"}, 4).empty());
}

}  // namespace
