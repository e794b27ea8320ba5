/*
 * Checks the transcript generator, the file writer and the line splitter. Most tests read one
 * shared text of at least 2 MiB, built once by sample() and not changed afterwards. The structural
 * test splits that text and parses the lines in order with one reused document, carrying each
 * entry's id forward to compare it with the next entry's parent. The escape test searches the raw
 * bytes instead, because parsing would undo the escapes it looks for.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "json/document.hpp"
#include "support/temp_dir.hpp"
#include "support/transcript.hpp"

namespace {

constexpr std::size_t kTarget = 2 * 1024 * 1024;
constexpr std::uint64_t kSeed = 7;

// The static is built on the first call and lives to the end of the program, so string views split
// from it stay valid.
const std::string& sample() {
    static const std::string text = bench_support::generate_transcript(kTarget, kSeed);
    return text;
}

// A missing key and a value that is not a string both give an empty string, so a comparison with
// expected text fails in either case.
std::string member_string(json::ValueRef object, std::string_view key) {
    for (const auto& m : object.members())
        if (m.key == key && m.value.is_string()) return std::string(m.value.as_string());
    return {};
}

// A missing key gives a default ValueRef; the entry loop tells it from a found member by testing
// document().
json::ValueRef member(json::ValueRef object, std::string_view key) {
    for (const auto& m : object.members())
        if (m.key == key) return m.value;
    return {};
}

TEST(Transcript, SameSeedGivesSameBytesAndOtherSeedsDiffer) {
    // Compared as booleans: a failure would otherwise print megabytes.
    EXPECT_TRUE(bench_support::generate_transcript(kTarget, kSeed) == sample());
    EXPECT_FALSE(bench_support::generate_transcript(kTarget, kSeed + 1) == sample());
}

TEST(Transcript, ReachesTheTargetSizeWithWholeLines) {
    for (std::size_t target : {std::size_t{0}, std::size_t{1000}, kTarget}) {
        const auto text = bench_support::generate_transcript(target, 3);
        EXPECT_GE(text.size(), target);
        EXPECT_LT(text.size(), target + 256 * 1024) << target;
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n');
    }
    // The header alone already satisfies a target of 0, so no entry follows it.
    EXPECT_EQ(bench_support::split_lines(bench_support::generate_transcript(0, 3)).size(), 1u);
}

TEST(Transcript, HeaderThenEntriesLinkedToTheirParents) {
    const auto lines = bench_support::split_lines(sample());
    ASSERT_GT(lines.size(), 100u);
    json::Document doc;

    auto header = doc.parse(lines[0]);
    ASSERT_TRUE(header) << header.error().to_string();
    EXPECT_EQ(member_string(*header, "type"), "session");
    EXPECT_EQ(member(*header, "version").as_u64(), 3u);
    // The form is a version 4 UUID, with the variant digit held to "a".
    EXPECT_TRUE(std::regex_match(member_string(*header, "id"),
                                 std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-a[0-9a-f]{3}-[0-9a-f]{12}")));
    EXPECT_FALSE(member_string(*header, "cwd").empty());

    const std::regex id("[0-9a-f]{8}");
    const std::regex time(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z)");
    std::set<std::string> kinds;
    std::set<std::string> roles;
    std::string previous;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        // Everything kept between rounds is a copied std::string, so nothing points into the
        // document when the next line is parsed.
        auto entry = doc.parse(lines[i]);
        ASSERT_TRUE(entry) << "line " << i + 1 << ": " << entry.error().to_string();
        ASSERT_TRUE(entry->is_object());
        kinds.insert(member_string(*entry, "type"));
        const auto this_id = member_string(*entry, "id");
        EXPECT_TRUE(std::regex_match(this_id, id)) << this_id;
        EXPECT_TRUE(std::regex_match(member_string(*entry, "timestamp"), time));
        if (i == 1) EXPECT_TRUE(member(*entry, "parentId").is_null());
        else EXPECT_EQ(member_string(*entry, "parentId"), previous);
        previous = this_id;
        if (auto message = member(*entry, "message"); message.document()) roles.insert(member_string(message, "role"));
    }
    // Equality also rejects roles outside these three, while the kinds below need only be present.
    EXPECT_EQ(roles, (std::set<std::string>{"user", "assistant", "toolResult"}));
    for (const char* kind : {"message", "model_change", "thinking_level_change", "compaction"})
        EXPECT_TRUE(kinds.contains(kind)) << kind;
}

TEST(Transcript, StringsCarryEscapesAndCjk) {
    const auto& text = sample();
    // These are the escapes as written in the file: "\\n" here is a backslash and an n, not a line
    // end.
    for (const char* piece : {"\\n", "\\\"", "\\\\", "\\t", "\\u00e9", "\\ud83d\\ud", "这个函数", "\"arguments\":{",
                              "\"thinkingSignature\"", "\"cost\":{\"input\":", "\"details\":{"})
        EXPECT_NE(text.find(piece), std::string::npos) << piece;
}

TEST(Transcript, WrittenFileHoldsTheSameBytes) {
    test_support::TempDir dir;
    const auto path = dir / "session.jsonl";
    ASSERT_TRUE(bench_support::write_transcript(path, kTarget, kSeed));
    EXPECT_TRUE(test_support::read_file(path) == sample());
    EXPECT_FALSE(bench_support::write_transcript(dir / "missing" / "x.jsonl", 10, 7));
}

TEST(Transcript, SplitLinesDropsLineEnds) {
    using V = std::vector<std::string_view>;
    // An empty line in the middle is kept as "", but a final line end adds no line.
    EXPECT_EQ(bench_support::split_lines("a\nb\r\n\nc"), (V{"a", "b", "", "c"}));
    EXPECT_EQ(bench_support::split_lines("a\n"), (V{"a"}));
    EXPECT_EQ(bench_support::split_lines(""), V{});
}

}  // namespace
