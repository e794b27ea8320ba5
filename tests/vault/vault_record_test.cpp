/*
 * Checks what VaultSnapshot::from_json_str and VaultBranch::from_json_str accept, which defaults
 * they fill in and what they refuse, and how display_label names a snapshot. The tests work on
 * JSON text in memory: a helper supplies a readable record and each case alters a part of it.
 * Records may be objects or positional arrays. Unknown keys are ignored, while a known key given
 * twice makes the whole record unreadable.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "vault/vault_branch.hpp"
#include "vault/vault_snapshot.hpp"

// Named rather than anonymous: the suite is compiled in batches with its neighbours.
namespace vault_record_test {

using namespace vault;

// The flags alternate so that a reader mixing up two neighbouring fields gives a different
// SnapshotScopes value.
constexpr std::string_view kScopes =
    R"({"system_config":true,"team_blueprint":false,"prompt_assignments":true,"memory_stores":false,)"
    R"("permissions":true,"bindings":false,"automations":true,"artifact_index":false})";

// The arguments are raw JSON, so a kind must bring its own quotes. extra lands just before the
// closing brace and has to be empty or start with a comma.
std::string snapshot(std::string_view kind = R"("manual")", std::string_view system = R"({"id":"sys_a","name":"A"})",
                     std::string_view scopes = kScopes, std::string_view extra = "") {
    return fmt::format(
        R"({{"id":"snap_0001","system_id":"sys_a","kind":{},"created_at":"2024-05-01T09:00:00Z","system":{},"scopes":{}{}}})",
        kind, system, scopes, extra);
}

TEST(VaultSnapshotRecord, ReadsAValidSnapshot) {
    // Two tolerances are tried together: the unknown key "note" with a nested value, and
    // whitespace after the closing brace.
    auto s = VaultSnapshot::from_json_str(snapshot(R"("manual")", R"({"id":"sys_a","name":"A"})", kScopes,
                                                   R"(,"label":"before refactor","note":{"x":[1]})") +
                                          " \r\n\t");
    ASSERT_TRUE(s) << s.error().to_string();
    EXPECT_EQ(s->id, "snap_0001");
    EXPECT_EQ(s->kind, VaultSnapshotKind::Manual);
    EXPECT_EQ(s->label, "before refactor");
    EXPECT_EQ(s->created_at, "2024-05-01T09:00:00Z");
    EXPECT_EQ(s->system.id, "sys_a");
    EXPECT_EQ(s->system.name, "A");
    EXPECT_EQ(s->system.template_type, "custom");  // missing keys from the default system
    // The initialiser follows the key order of kScopes, from system_config to artifact_index.
    EXPECT_EQ(s->scopes, (SnapshotScopes{true, false, true, false, true, false, true, false}));
}

TEST(VaultSnapshotRecord, KindsLabelsAndTheEmbeddedDefaultSystem) {
    struct Case {
        std::string kind;
        VaultSnapshotKind want;
    };
    // A kind is normally a string, but an object with the kind as its one key and null as the
    // value reads the same. Any other value there is refused, as {"manual":1} shows further down.
    const Case kinds[] = {
        {R"("baseline")", VaultSnapshotKind::Baseline},
        {R"("auto_checkpoint")", VaultSnapshotKind::AutoCheckpoint},
        {R"({"milestone":null})", VaultSnapshotKind::Milestone},
        {R"("pre_migration")", VaultSnapshotKind::PreMigration},
        {R"("pre_experiment")", VaultSnapshotKind::PreExperiment},
    };
    for (const auto& c : kinds) {
        auto s = VaultSnapshot::from_json_str(snapshot(c.kind));
        ASSERT_TRUE(s) << c.kind;
        EXPECT_EQ(s->kind, c.want) << c.kind;
    }

    // An empty system object is filled wholly from the default system. Its id is checked only by
    // prefix, while the name and the bucket count are fixed.
    auto null_label = VaultSnapshot::from_json_str(snapshot(R"("manual")", "{}", kScopes, R"(,"label":null)"));
    ASSERT_TRUE(null_label);
    EXPECT_FALSE(null_label->label);
    EXPECT_TRUE(null_label->system.id.starts_with("sys_"));
    EXPECT_EQ(null_label->system.name, "New System");
    EXPECT_EQ(null_label->system.memory_strategy.buckets.size(), 7u);

    // An empty label is kept as a present value and must not collapse into the null case above;
    // display_label depends on the difference.
    auto empty_label = VaultSnapshot::from_json_str(snapshot(R"("manual")", "{}", kScopes, R"(,"label":"")"));
    ASSERT_TRUE(empty_label);
    EXPECT_EQ(empty_label->label, "");

    // The array form goes by position: id, system_id, kind, label, created_at, system, scopes. An
    // absent label still needs its null, since six values are refused. The scopes nest the same
    // way, with artifact_index as the eighth flag.
    auto array = VaultSnapshot::from_json_str(
        R"(["s","sys","baseline",null,"c",{},[true,true,true,true,true,true,true,false]])");
    ASSERT_TRUE(array) << array.error().to_string();
    EXPECT_FALSE(array->label);
    EXPECT_FALSE(array->scopes.artifact_index);
}

TEST(VaultSnapshotRecord, UnreadableSnapshots) {
    struct Case {
        std::string text;
        std::string why;
    };
    // Strictness differs by part. The system may leave keys out but may not repeat one, even
    // inside a bucket, whereas the scopes have no defaults and need all eight flags. The
    // hyphenated "auto-checkpoint" is the wording display_label prints; the stored spelling has an
    // underscore.
    const Case cases[] = {
        {"\xEF\xBB\xBF" + snapshot(), "byte-order mark"},
        {snapshot() + "}", "text after the value"},
        {snapshot(R"("manual")", R"({"id":"sys_a"})", kScopes, R"(,"id":"x")"), "id twice"},
        {snapshot(R"("Manual")"), "capitalised kind"},
        {snapshot(R"("auto-checkpoint")"), "label word as the kind"},
        {snapshot(R"({"manual":1})"), "kind object with a value"},
        {snapshot(R"("manual")", "null"), "null system"},
        {snapshot(R"("manual")", R"({"name":"a","name":"b"})"), "key twice in the system"},
        {snapshot(R"("manual")",
                  R"({"memory_strategy":{"buckets":[{"kind":"tool_usage","enabled":true,"enabled":false}]}})"),
         "key twice deep in the system"},
        {snapshot(R"("manual")", R"({"status":"Active"})"), "bad system status"},
        {snapshot(R"("manual")", "{}", R"({"system_config":true})"), "scopes without seven flags"},
        {snapshot(R"("manual")", "{}", "null"), "null scopes"},
        {snapshot(R"("manual")", "{}", "[true,true,true,true,true,true,true]"), "scopes array of seven"},
        {R"({"id":"s","system_id":"x","kind":"manual","created_at":"c","system":{}})", "no scopes"},
        {R"({"id":"s","system_id":"x","kind":"manual","created_at":"c","scopes":{}})", "no system"},
        {R"(["s","sys","baseline","c",{},[true,true,true,true,true,true,true,true]])", "array of six"},
        {R"(["s","sys","baseline",null,"c",{},[true,true,true,true,true,true,true,true],1])", "array of eight"},
    };
    for (const auto& c : cases) EXPECT_FALSE(VaultSnapshot::from_json_str(c.text)) << c.why;
}

TEST(VaultSnapshotRecord, DisplayLabels) {
    struct Case {
        std::optional<std::string> label;
        VaultSnapshotKind kind;
        std::string id;
        std::string want;
    };
    // A label that is present wins, even when empty. Otherwise the text is the kind in words plus
    // what follows the first eight bytes of the id: "0123456789ab" gives "89ab", and the eight
    // bytes of "snap1234" leave nothing. In "中中中" the cut at byte eight falls in the last
    // three-byte character, so the result is empty too.
    const Case cases[] = {
        {"before refactor", VaultSnapshotKind::Manual, "0123456789ab", "before refactor"},
        {"", VaultSnapshotKind::Manual, "0123456789ab", ""},
        {std::nullopt, VaultSnapshotKind::Manual, "0123456789ab", "manual (89ab)"},
        {std::nullopt, VaultSnapshotKind::PreMigration, "snap1234", "pre-migration ()"},
        {std::nullopt, VaultSnapshotKind::Baseline, "", "baseline ()"},
        {std::nullopt, VaultSnapshotKind::AutoCheckpoint, "snapshot_42", "auto-checkpoint (_42)"},
        {std::nullopt, VaultSnapshotKind::Milestone, "12345678中", "milestone (中)"},
        // The ninth byte lies inside a character: that character is left out whole.
        {std::nullopt, VaultSnapshotKind::PreExperiment, "1234567中x", "pre-experiment (x)"},
        {std::nullopt, VaultSnapshotKind::Manual, "中中中", "manual ()"},
        {std::nullopt, VaultSnapshotKind::Manual, "1234567😀😀", "manual (😀)"},
    };
    for (const auto& c : cases) {
        // Only these three fields are set, so the expected text cannot depend on the timestamp or
        // the system.
        VaultSnapshot s;
        s.label = c.label;
        s.kind = c.kind;
        s.id = c.id;
        EXPECT_EQ(s.display_label(), c.want) << c.id;
    }
}

TEST(VaultBranchRecord, ReadsAndRefuses) {
    // Holds the five fields shared by the object cases, without braces. The lambda below adds the
    // braces and appends extra, which must carry its own leading comma.
    constexpr std::string_view kBase =
        R"("id":"br_1","system_id":"sys_a","name":"experiment","parent_snapshot_id":"snap_0001","created_at":"c")";
    auto with = [&](std::string_view extra) {
        return VaultBranch::from_json_str(fmt::format("{{{}{}}}", kBase, extra));
    };

    auto plain = with(R"(,"is_active":true)");
    ASSERT_TRUE(plain) << plain.error().to_string();
    EXPECT_EQ(*plain, (VaultBranch{"br_1", "sys_a", "experiment", "snap_0001", "c", std::nullopt, true}));
    // Repeating the unknown key "extra" does no harm; the repeat check covers only the record's
    // own fields.
    auto described = with(R"(,"description":"d","is_active":false,"extra":null,"extra":1)");
    ASSERT_TRUE(described);
    EXPECT_EQ(described->description, "d");
    auto null_description = with(R"(,"description":null,"is_active":false)");
    ASSERT_TRUE(null_description);
    EXPECT_FALSE(null_description->description);
    // description is the sixth position and is_active the seventh, so a missing description is
    // written as null to keep the flag in place.
    auto array = VaultBranch::from_json_str(R"(["b","s","n","p","c",null,true])");
    ASSERT_TRUE(array);
    EXPECT_TRUE(array->is_active);

    EXPECT_FALSE(with(""));                                                            // no is_active
    EXPECT_FALSE(with(R"(,"is_active":null)"));                                        // no default
    EXPECT_FALSE(with(R"(,"is_active":"true")"));                                      // a text
    EXPECT_FALSE(with(R"(,"is_active":true,"name":"x")"));                             // field twice
    // Without the null, true lands in the description's place and nothing is left for is_active.
    EXPECT_FALSE(VaultBranch::from_json_str(R"(["b","s","n","p","c",true])"));         // six values
    EXPECT_FALSE(VaultBranch::from_json_str(R"(["b","s","n","p","c",null,true,1])"));  // eight values
}

}  // namespace vault_record_test
