#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "session_access/preview.hpp"
#include "session_sqlite/session_file.hpp"
#include "session_store_v2/open_session_v2.hpp"
#include "session_store_v2/store_layout.hpp"
#include "store_writer.hpp"
#include "support/temp_dir.hpp"

#ifndef _WIN32  // FIFOs are POSIX only

#include "support/child_process.hpp"

// Named rather than anonymous: the suite is compiled in batches with its neighbours.
namespace special_file_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kHeader = R"({"type":"session","id":"s1","timestamp":"t","cwd":"/w"})";

void expect_refused_in_time(const char* name, const std::function<int()>& call) {
    const auto code = test_support::run_in_child(call, 3s);
    ASSERT_TRUE(code.has_value()) << name << " blocked";
    EXPECT_EQ(*code, 0) << name;
}

// A FIFO as a JSONL or SQLite session file: the preview, the header read and the
// SQLite reader all fail at once, naming the file.
TEST(PreviewSpecialFiles, SessionFilesThatAreFifosAreRefused) {
    test_support::TempDir dir;
    const auto jsonl = dir / "s.jsonl";
    const auto sqlite = dir / "s.sqlite";
    test_support::make_fifo(jsonl);
    test_support::make_fifo(sqlite);
    expect_refused_in_time("preview of a JSONL FIFO", [&] {
        return test_support::refusal_code(session_access::open_session_for_preview(jsonl, [](std::string_view) {}));
    });
    expect_refused_in_time("preview of a SQLite FIFO", [&] {
        return test_support::refusal_code(session_access::open_session_for_preview(sqlite, [](std::string_view) {}));
    });
    expect_refused_in_time("SQLite load", [&] { return test_support::refusal_code(session_sqlite::load_session(sqlite)); });
    expect_refused_in_time("header read", [&] {
        auto r = session_access::read_session_header(jsonl);
        return !r && r.error().find("not a regular file") != std::string::npos ? 0 : 1;
    });
}

// A store v2 whose offset index or a segment is a FIFO: the store open fails without
// blocking and the preview reads the JSONL file instead.
TEST(PreviewSpecialFiles, StoreV2FilesThatAreFifosFallBackToJsonl) {
    for (const char* which : {"index", "segment", "manifest"}) {
        test_support::TempDir dir;
        const auto path = dir / "s.jsonl";
        test_support::write_file(path, kHeader + "\n" + R"({"type":"label","id":"a","timestamp":"t","targetId":"x"})" + "\n");
        store_test::StoreWriter store(session_store_v2::store_dir_for(path));
        store.add("a");
        store.write_index();
        fs::path target = std::string(which) == "index"     ? session_store_v2::offsets_path(store.root())
                          : std::string(which) == "segment" ? store.segment(1)
                                                            : store.root() / "manifest.json";
        fs::remove(target);
        test_support::make_fifo(target);
        fs::last_write_time(path, fs::last_write_time(path) - 3600s);
        const auto code = test_support::run_in_child(
            [&] {
                auto s = session_access::open_session_for_preview(path, [](std::string_view) {});
                return s && s->entries.size() == 1 ? 0 : 1;
            },
            3s);
        ASSERT_TRUE(code.has_value()) << "preview blocked on a FIFO " << which;
        EXPECT_EQ(*code, 0) << which;
    }
}

}  // namespace special_file_test

#endif
