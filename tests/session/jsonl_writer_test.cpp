#include <gtest/gtest.h>

#include <filesystem>

#include "session/jsonl_reader.hpp"
#include "session/jsonl_writer.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

SessionHeader header() {
    SessionHeader h;
    h.type = "session";
    h.version = 3;
    h.id = "s1";
    h.timestamp = "2026-01-01T00:00:00.000Z";
    h.cwd = "/w";
    return h;
}

TEST(WriteJsonlFile, SessionWithoutEntriesIsTheHeaderLineAlone) {
    test_support::TempDir dir;
    session::JsonlRewrite job{dir / "s.jsonl", header(), {}, {}, dir.path(), std::nullopt, 0};
    int index_updates = 0;
    ASSERT_TRUE(session::write_jsonl_file(job, [&](const session::IndexRowUpdate& u) {
        ++index_updates;
        EXPECT_EQ(u.path, job.path);
    }));
    EXPECT_EQ(test_support::read_file(job.path),
              R"({"type":"session","version":3,"id":"s1","timestamp":"2026-01-01T00:00:00.000Z","cwd":"/w"})"
              "\n");
    EXPECT_EQ(index_updates, 1);
}

TEST(WriteJsonlFile, RoundTripsAndKeepsMembersThisProgramDoesNotKnow) {
    test_support::TempDir dir;
    const auto path = dir / "s.jsonl";
    const std::string original =
        R"({"type":"session","id":"s1","timestamp":"t","cwd":"/w"})"
        "\n"
        R"({"type":"label","id":"a","timestamp":"t","targetId":"x","futureField":{"kept":true}})"
        "\n"
        R"({"type":"label","timestamp":"t","targetId":"y","dropped":1})"
        "\n";
    test_support::write_file(path, original);
    auto loaded = session::open_jsonl(path);
    ASSERT_TRUE(loaded);
    auto& s = loaded->session;
    const auto new_id = *s.entries[1].base().id;
    session::JsonlRewrite job{path, s.header, s.entries, s.entry_sources, dir.path(), s.name, s.message_count};
    ASSERT_TRUE(session::write_jsonl_file(job, nullptr));
    EXPECT_EQ(test_support::read_file(path),
              R"({"type":"session","id":"s1","timestamp":"t","cwd":"/w"})"
              "\n"
              R"({"type":"label","id":"a","timestamp":"t","targetId":"x","futureField":{"kept":true}})"
              "\n"
              R"({"type":"label","id":")" +
                  new_id + R"(","timestamp":"t","targetId":"y"})" + "\n");
}

TEST(WriteJsonlFile, FailedRenameLeavesNoTempFileAndTheTargetUntouched) {
    test_support::TempDir dir;
    const auto target = dir / "busy";
    fs::create_directories(target / "inside");
    session::JsonlRewrite job{target, header(), {}, {}, dir.path(), std::nullopt, 0};
    bool updated = false;
    auto r = session::write_jsonl_file(job, [&](const auto&) { updated = true; });
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), Error::Kind::Io);
    EXPECT_FALSE(updated);
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_FALSE(e.path().filename().string().starts_with(".tmp")) << e.path();
}

}  // namespace
