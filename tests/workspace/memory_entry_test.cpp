/*
 * Checks how memory entries are read from files with one JSON value per line, at three levels: a
 * reader that walks a text, the parser for a single entry, and the lookup of the file for a system
 * and kind. A bad line costs only itself and reading goes on with the next, but bytes that aren't
 * UTF-8 cost the whole file. The tests compare ids and counts to see what was dropped.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/kivo_tree.hpp"
#include "workspace/memory_reader.hpp"

namespace {

using namespace workspace;

// One entry line; `partition` is the JSON of that member.
std::string line(std::string_view id, std::string_view extra = "", std::string_view partition = R"("user_profile")",
                 std::string_view system_id = "sys") {
    // `partition` and `extra` go in as raw JSON, so a test can supply an object, a wrong type or a
    // second copy of a field. A non-empty `extra` must start with a comma. The id is used twice,
    // which gives entry `a` the creation time `c-a`.
    return fmt::format(
        R"({{"id":"{}","system_id":"{}","partition":{},"summary":"s","value":"v","provenance":"p","created_at":"c-{}"{}}})",
        id, system_id, partition, id, extra);
}

std::vector<std::string> ids_of(std::string_view text) {
    std::vector<std::string> out;
    EntryReader reader(text);
    while (auto e = read_next_entry(reader)) out.push_back(e->id);
    EXPECT_FALSE(read_next_entry(reader));  // end stays end
    return out;
}

using Ids = std::vector<std::string>;

TEST(MemoryReader, LinesAndLineEnds) {
    struct Case {
        std::string text;
        Ids want;
        std::string why;
    };
    // An entry written as an array needs its first ten places; two flags may follow, and a
    // thirteenth value makes it unreadable. Null is refused for `confidence` and `frozen`, where
    // only leaving the member out gives the default. Two objects on one line are both lost, since
    // a line must hold a single value.
    const Case cases[] = {
        {"", {}, "empty file"},
        {"\n\n\r\n", {}, "blank lines only"},
        {line("a") + "\n" + line("b") + "\n", {"a", "b"}, "line feeds"},
        {line("a") + "\r\n" + line("b") + "\r\n", {"a", "b"}, "carriage return and line feed"},
        {line("a") + "\n" + line("b"), {"a", "b"}, "last line without a line feed"},
        {line("a") + "\n" + line("b") + "\r", {"a", "b"}, "last line keeping its carriage return"},
        {"{}\n" + line("a"), {"a"}, "missing id skipped, next line read"},
        {line("a") + line("b") + "\n" + line("c"), {"c"}, "two objects on one line"},
        {line("a") + " x\n" + line("b") + " \t", {"b"}, "text after the object; white space is fine"},
        {"\xEF\xBB\xBF" + line("a") + "\n" + line("b"), {"b"}, "byte-order mark costs the first line"},
        {"   \n" + line("a"), {"a"}, "spaces only"},
        {line("a") + "\n" + line("a"), {"a", "a"}, "duplicate ids both appear"},
        {line("d", R"(,"deleted":true)") + "\n" + line("k", R"(,"deleted":false)"), {"k"}, "deleted dropped"},
        {line("f", R"(,"frozen":null)") + "\n" + line("g", R"(,"frozen":true)"), {"g"}, "null frozen"},
        {line("c", R"(,"confidence":null)") + "\n" + line("s", R"(,"confidence":"0.5")"), {}, "bad confidence"},
        {line("p", "", R"("project_memory")"), {}, "bucket kind, not an entry kind"},
        {line("p", "", R"("User_Profile")"), {}, "capitalised kind"},
        {line("p", "", R"({"tool_usage":null,"brand_style":null})"), {}, "kind object with two keys"},
        {line("p", "", R"({"tool_usage":null})") + "\n" + line("q", R"(,"partition":"tool_usage")"),
         {"p"},
         "kind as a one-key object; partition twice"},
        {line("x", R"(,"x":1,"x":2)"), {"x"}, "unknown key repeated"},
        {line("x", R"(,"id":"again")"), {}, "field repeated"},
        {line("x", R"(,"confidence":1e300)"), {}, "confidence beyond float range"},
        {line("x", R"(,"confidence":-1e39)"), {}, "negative confidence beyond float range"},
        {R"({"id":"a","systemId":"sys","partition":"tool_usage","summary":"s","value":"v","provenance":"p","created_at":"c"})",
         {},
         "camelCase required key"},
        {R"({"id":"a","system_id":"sys","partition":"tool_usage","summary":"s","value":"v","provenance":"p","created_at":"c","sourceId":"x"})",
         {"a"},
         "camelCase optional key ignored"},
        {R"(["a","sys","brand_style","s","v","p",null,0.5,"c",null])", {"a"}, "array of ten"},
        {R"(["a","sys","brand_style","s","v","p",null,0.5,"c"])", {}, "array of nine"},
        {R"(["a","sys","brand_style","s","v","p",null,0.5,"c",null,true,true])", {}, "array deleted"},
        {R"(["a","sys","brand_style","s","v","p",null,0.5,"c",null,true,false,1])", {}, "array of thirteen"},
        {"[1]\n\"text\"\nnull\n" + line("a"), {"a"}, "values of other types"},
    };
    for (const auto& c : cases) EXPECT_EQ(ids_of(c.text), c.want) << c.why;
}

TEST(MemoryReader, FieldValuesAndDefaults) {
    const std::string text = line("plain") + "\n" +
                             line("full", R"(,"source_id":"src","confidence":1,"last_used_at":"t","frozen":true)",
                                  R"({"channel_context":null})") +
                             "\n" + line("nulls", R"(,"source_id":null,"last_used_at":null,"confidence":0.1)");
    EntryReader reader(text);
    // Each call moves the reader on by an entry, so these three calls must stay in the order of
    // the lines above.
    auto plain = read_next_entry(reader);
    auto full = read_next_entry(reader);
    auto nulls = read_next_entry(reader);
    ASSERT_TRUE(plain && full && nulls);
    EXPECT_EQ(plain->confidence, 1.0f);
    EXPECT_FALSE(plain->source_id);
    EXPECT_FALSE(plain->last_used_at);
    EXPECT_FALSE(plain->frozen);
    EXPECT_EQ(plain->partition, MemoryEntryKind::UserProfile);
    EXPECT_EQ(full->source_id, "src");
    EXPECT_EQ(full->confidence, 1.0f);
    EXPECT_EQ(full->last_used_at, "t");
    EXPECT_TRUE(full->frozen);
    EXPECT_EQ(full->partition, MemoryEntryKind::ChannelContext);
    EXPECT_FALSE(nulls->source_id);
    EXPECT_EQ(nulls->confidence, 0.1f);
}

TEST(MemoryReader, ConfidenceIsRangeChecked) {
    struct Case {
        std::string json;
        std::optional<float> want;
    };
    constexpr float kMax = std::numeric_limits<float>::max();
    // A confidence need not lie between 0 and 1; it only has to be a finite float. The midpoint
    // between the largest float and 2^128 is about 3.40282357e38: 3.40282356e38 lies below it and
    // rounds down to `kMax`, while 3.4028236e38 lies above and would become infinity. Too small is
    // no error: 1e-50 becomes 0.
    const Case cases[] = {
        {"0", 0.0f},
        {"-0.25", -0.25f},
        {"18446744073709551615", 18446744073709551615.0f},
        {"-9223372036854775808", -9223372036854775808.0f},
        {"3.4028234663852886e38", kMax},
        {"3.40282356e38", kMax},  // above the largest float, still rounds to it
        {"-3.40282356e38", -kMax},
        {"3.4028236e38", std::nullopt},  // rounds to infinity: refused
        {"1e39", std::nullopt},
        {"1.7976931348623157e308", std::nullopt},
        {"1e-50", 0.0f},
    };
    for (const auto& c : cases) {
        auto e = MemoryEntry::from_json_str(line("x", ",\"confidence\":" + c.json));
        // Both sides must agree on having a value before the loop goes on, which makes reading
        // `*c.want` below valid whenever `e` holds an entry.
        ASSERT_EQ(e.has_value(), c.want.has_value()) << c.json;
        if (e) {
            EXPECT_TRUE(std::isfinite(e->confidence)) << c.json;
            EXPECT_EQ(e->confidence, *c.want) << c.json;
        }
    }
}

class MemoryStore : public test_support::KivoTree {
protected:
    std::filesystem::path root() const { return kivo() / "memory"; }
};

TEST_F(MemoryStore, OneFilePerKindUnderTheSystemFolder) {
    // The second entry also names another system, `other`, and is still returned: folder and file
    // name decide what belongs to a store, not the members inside.
    put("memory/sys/user_profile.jsonl", line("u1") + "\n" + line("u2", "", R"("brand_style")", "other"));
    put("memory/sys/project_context.jsonl", line("p1"));
    put("memory/sys/project_memory.jsonl", line("never"));
    put("memory/sys/channel_context.jsonl", line("good") + "\n" + line("bad\xff"));  // invalid UTF-8 anywhere
    put("memory/sys/tool_usage.jsonl/x", "a folder named like the file");

    auto user = read_partition(root(), "sys", MemoryEntryKind::UserProfile);
    ASSERT_EQ(user.size(), 2u);
    EXPECT_EQ(user[1].id, "u2");  // listed under the file's kind whatever it says
    EXPECT_EQ(read_partition(root(), "sys", MemoryEntryKind::ProjectContext).size(), 1u);
    // The first line of this file is a good entry, yet it is lost too: the encoding is judged for
    // the whole file, unlike a JSON mistake, which costs one line.
    EXPECT_TRUE(read_partition(root(), "sys", MemoryEntryKind::ChannelContext).empty());
    EXPECT_TRUE(read_partition(root(), "sys", MemoryEntryKind::ToolUsage).empty());
    EXPECT_TRUE(read_partition(root(), "sys", MemoryEntryKind::SystemRules).empty());
    EXPECT_TRUE(read_partition(root(), "missing", MemoryEntryKind::UserProfile).empty());

    std::vector<std::string> stems;
    for (auto kind : kAllMemoryKinds) stems.emplace_back(stored_form(kind));
    // The same texts appear as file names above and as `partition` values inside entries, so
    // changing one affects both. `project_memory` isn't among them, so no kind leads to the file
    // of that name.
    EXPECT_EQ(stems, (std::vector<std::string>{"user_profile", "project_context", "system_rules", "tool_usage",
                                               "result_history", "brand_style", "channel_context"}));
}

TEST_F(MemoryStore, HostileSystemIdsNameNoStore) {
    // Bait for unchecked ids: an empty id, `.` or `sys/..` would reach the first file and `..` the
    // second. `sys` followed by a zero byte could be cut short and reach the third if it were
    // passed on as a C string.
    put("memory/user_profile.jsonl", line("in_memory_root"));
    put("user_profile.jsonl", line("in_kivo"));
    put("memory/sys/user_profile.jsonl", line("ok"));
    const std::string hostile[] = {
        "", ".", "..", "../memory", "sys/..", "/", root().string(), "..\\memory", "C:", std::string("sys\0", 4)};
    for (const auto& id : hostile) {
        // Checked apart from the read, because an empty list alone could also mean that the folder
        // or file is absent.
        EXPECT_FALSE(store_folder(root(), id)) << id;
        EXPECT_TRUE(read_partition(root(), id, MemoryEntryKind::UserProfile).empty()) << id;
    }
    EXPECT_EQ(read_partition(root(), "sys", MemoryEntryKind::UserProfile).size(), 1u);
}

}  // namespace
