/*
 * Checks how JSON becomes a system profile, from the defaults for absent fields to the exact error
 * texts. Most tests parse text into a JSON tree and pass it to the reader through the helpers
 * read_ok and read_error; the duplicate-key test reads text directly instead. Records may be
 * written as objects or as arrays in field order, and both forms are covered. Default ids and
 * timestamps come from the clock, so whole-record comparisons blank them first.
 */
#include "workspace/system_profile.hpp"

#include <gtest/gtest.h>

#include "json/tree.hpp"

using namespace workspace;

namespace {

using Tag = MemoryBucketKind::Tag;
using Trigger = workspace::SystemAutomationTrigger;

nlohmann::json tree(std::string_view text) {
    // If the text does not parse, the failure is recorded and a JSON null is returned, so the
    // caller carries on without dereferencing an empty result.
    auto t = json::parse_tree(text);
    EXPECT_TRUE(t) << text;
    return t ? *t : nlohmann::json();
}

SystemProfile read_ok(std::string_view text) {
    auto r = SystemProfile::from_json_value(tree(text));
    // A failed read is recorded with its error text but does not end the test; the caller then
    // gets an empty profile, and its own checks may fail as well.
    EXPECT_TRUE(r) << text << " -> " << (r ? "" : r.error().to_string());
    return r ? *r : SystemProfile{};
}

std::string read_error(std::string_view text) {
    auto r = SystemProfile::from_json_value(tree(text));
    EXPECT_FALSE(r) << text;
    // An unexpected success returns an empty string, which also fails the caller's comparison with
    // the expected text.
    return r ? std::string() : r.error().to_string();
}

// Compares everything but the clock-dependent fields.
SystemProfile without_clock(SystemProfile p) {
    // The id belongs with the timestamps because a default id contains the current time. The
    // profile is passed by value, so the caller's copy keeps its fields.
    p.id.clear();
    p.created_at.reset();
    p.updated_at.reset();
    return p;
}

TEST(SystemProfileDefaults, FreshRecord) {
    const auto p = SystemProfile::make_default();
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(p.id.rfind("sys_", 0), 0u);
    // Skips the four characters of the prefix and reads the rest as a number. The bound tells
    // milliseconds from seconds: a present-day count of seconds is near 1.7 billion, far below 1.6
    // trillion.
    EXPECT_GT(std::stoll(p.id.substr(4)), 1'600'000'000'000LL);
    EXPECT_EQ(p.name, "New System");
    EXPECT_EQ(p.template_type, "custom");
    EXPECT_EQ(p.status, SystemStatus::Active);
    // Both timestamps must be set before they are dereferenced below.
    ASSERT_TRUE(p.created_at && p.updated_at);
    // A text such as 2024-02-29T23:59:59Z has 20 characters: ten for the date, the T, eight for
    // the time and the Z. A fractional second or a numeric offset would change the length.
    EXPECT_EQ(p.created_at->size(), 20u);
    EXPECT_EQ(p.created_at->back(), 'Z');
    // The comparison covers order as well as content. The empty text beside each tag is used only
    // by the custom kind, which is not among the defaults.
    const std::vector<MemoryBucket> buckets = {
        {{Tag::UserProfile, {}}, true, std::nullopt},    {{Tag::ProjectMemory, {}}, true, std::nullopt},
        {{Tag::SystemRules, {}}, true, std::nullopt},    {{Tag::ToolUsage, {}}, false, std::nullopt},
        {{Tag::ResultHistory, {}}, true, std::nullopt},  {{Tag::BrandStyle, {}}, false, std::nullopt},
        {{Tag::ChannelContext, {}}, false, std::nullopt},
    };
    EXPECT_EQ(p.memory_strategy.buckets, buckets);
    EXPECT_EQ(p.routing_policy, RoutingPolicy{});
    EXPECT_EQ(p.permission_policy, PermissionPolicy{});
    EXPECT_FALSE(p.team_blueprint || p.description || p.result_schema || p.provider || p.model ||
                 p.baseline_snapshot_id || p.active_snapshot_id || p.current_branch_id);
    EXPECT_TRUE(p.bindings.empty() && p.automations.empty() && p.skills.empty() && p.prompts.empty());
}

TEST(SystemProfileDefaults, EmptyObjectIsTheDefaultRecord) {
    const auto p = read_ok("{}");
    EXPECT_EQ(p.id.rfind("sys_", 0), 0u);
    EXPECT_TRUE(p.created_at && p.updated_at);
    // The two records are made at different moments, so their ids and times can differ even when
    // all else is equal.
    EXPECT_EQ(without_clock(p), without_clock(SystemProfile::make_default()));
}

TEST(SystemProfileClock, TimeTextsAndIds) {
    // Times before 1970 are clamped to the epoch. The other rows sit on calendar edges: 2024 has a
    // 29 February, while 2100 has none, so adding 86400 seconds to 28 February 2100 gives 1 March.
    // The row for 2000 checks the exception for years divisible by 400, and the last one is the
    // final second with a four-digit year.
    const std::pair<std::int64_t, const char*> texts[] = {
        {-5, "1970-01-01T00:00:00Z"},
        {0, "1970-01-01T00:00:00Z"},
        {1709251199, "2024-02-29T23:59:59Z"},
        {1709251200, "2024-03-01T00:00:00Z"},
        {4107456000, "2100-02-28T00:00:00Z"},
        {4107542400, "2100-03-01T00:00:00Z"},
        {951868800, "2000-03-01T00:00:00Z"},
        {253402300799, "9999-12-31T23:59:59Z"},
    };
    for (const auto& [seconds, text] : texts) EXPECT_EQ(workspace::utc_text_at(seconds), text) << seconds;
    // Negative clock values are clamped here too, so an id never carries a minus sign.
    EXPECT_EQ(workspace::system_id_at(-1), "sys_0");
    EXPECT_EQ(workspace::system_id_at(1700000000123), "sys_1700000000123");
}

TEST(SystemProfileReader, KeysAndNulls) {
    // Null and absent are different: a null created_at stays empty, while the absent updated_at is
    // filled from the clock. The key templateType is not recognised and is ignored, so
    // template_type keeps its default.
    auto p = read_ok(R"({"id":"s1","templateType":"x","created_at":null,"description":"d","status":"archived",
                         "team_blueprint":null,"routing_policy":{"default_role":"lead","task_role_map":{"b":"r","a":"q"}},
                         "permission_policy":{"allow_bash":false,"allow_network":null},"bindings":["x","x"]})");
    EXPECT_EQ(p.id, "s1");
    EXPECT_EQ(p.template_type, "custom");
    EXPECT_EQ(p.created_at, std::nullopt);
    EXPECT_TRUE(p.updated_at);
    EXPECT_EQ(p.description, "d");
    EXPECT_EQ(p.status, SystemStatus::Archived);
    EXPECT_EQ(p.team_blueprint, std::nullopt);
    EXPECT_EQ(p.routing_policy.default_role, "lead");
    EXPECT_EQ(p.routing_policy.task_role_map, (std::map<std::string, std::string>{{"a", "q"}, {"b", "r"}}));
    // Giving the object replaces the policy, and members that are null or left out are empty.
    EXPECT_EQ(p.permission_policy, (PermissionPolicy{false, std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(p.bindings, (std::vector<std::string>{"x", "x"}));
    // A variant without data may also be written as an object with one key whose value is null.
    EXPECT_EQ(read_ok(R"({"status":{"archived":null}})").status, SystemStatus::Archived);
    EXPECT_EQ(read_ok(R"({"status":"draft"})").status, SystemStatus::Draft);
}

TEST(SystemProfileReader, NestedRecords) {
    // Mixes object and array forms at each level. Key order does not matter, so cron may come
    // before type, and a cron given to a webhook is dropped. The token limit 4294967295 is the
    // largest 32-bit unsigned value. A short array is accepted for a bucket or an automation when
    // just the last, optional element is missing.
    auto p = read_ok(R"({
      "team_blueprint": {"roles": [{"id": "r", "name": "R", "description": "D", "provider": null},
                                   ["r2", "R2", "D2", ["s"], "p", "m"]]},
      "memory_strategy": {"buckets": [{"kind": {"custom": "notes"}, "enabled": true, "max_tokens": 4294967295},
                                      {"kind": {"tool_usage": null}, "enabled": false},
                                      ["brand_style", true]]},
      "automations": [{"id": "a", "name": "A", "trigger": {"type": "manual"}},
                      {"id": "b", "name": "B", "enabled": false, "trigger": {"cron": "0 * * * *", "type": "schedule"}},
                      {"id": "c", "name": "C", "trigger": {"type": "webhook", "cron": "dropped"}},
                      ["d", "D", ["schedule", "5 4 * * *"]]]
    })");
    ASSERT_TRUE(p.team_blueprint);
    // An absent blueprint id becomes an empty string; unlike the profile's own id, none is
    // generated.
    EXPECT_EQ(p.team_blueprint->id, "");
    ASSERT_EQ(p.team_blueprint->roles.size(), 2u);
    EXPECT_EQ(p.team_blueprint->roles[0], (AgentRole{"r", "R", "D", {}, std::nullopt, std::nullopt}));
    EXPECT_EQ(p.team_blueprint->roles[1], (AgentRole{"r2", "R2", "D2", {"s"}, "p", "m"}));
    const std::vector<MemoryBucket> buckets = {
        {{Tag::Custom, "notes"}, true, 4294967295u},
        {{Tag::ToolUsage, {}}, false, std::nullopt},
        {{Tag::BrandStyle, {}}, true, std::nullopt},
    };
    EXPECT_EQ(p.memory_strategy.buckets, buckets);
    const std::vector<AutomationRef> automations = {
        {"a", "A", {Trigger::Kind::Manual, {}}, true},
        {"b", "B", {Trigger::Kind::Schedule, "0 * * * *"}, false},
        {"c", "C", {Trigger::Kind::Webhook, {}}, true},
        {"d", "D", {Trigger::Kind::Schedule, "5 4 * * *"}, true},
    };
    EXPECT_EQ(p.automations, automations);
    // An empty object means no buckets, whereas leaving out memory_strategy altogether gives the
    // seven defaults.
    EXPECT_TRUE(read_ok(R"({"memory_strategy":{}})").memory_strategy.buckets.empty());
    EXPECT_EQ(read_ok(R"({"team_blueprint":{}})").team_blueprint, TeamBlueprint{});
}

TEST(SystemProfileReader, PositionalForm) {
    // Elements are matched to fields by position, so null lands on description and "c" on
    // created_at. Fields past the end of the array get the same defaults as keys absent from an
    // object.
    auto p = read_ok(R"(["id1","Name","tmpl","draft",null,"c"])");
    EXPECT_EQ(p.id, "id1");
    EXPECT_EQ(p.name, "Name");
    EXPECT_EQ(p.template_type, "tmpl");
    EXPECT_EQ(p.status, SystemStatus::Draft);
    EXPECT_EQ(p.description, std::nullopt);
    EXPECT_EQ(p.created_at, "c");
    EXPECT_TRUE(p.updated_at);
    EXPECT_EQ(p.memory_strategy.buckets.size(), 7u);
    // Holds all 21 fields but leaves the array open, so the checks below can close it as it is or
    // add a 22nd element first. The extra element is an error, unlike an unknown key in an object.
    const std::string all_fields =
        R"(["i","n","t","active",null,null,null,null,null,null,null,{},{},{},[],[],null,null,null,[],["p"])";
    EXPECT_EQ(read_ok(all_fields + "]").prompts, std::vector<std::string>{"p"});
    EXPECT_EQ(read_error(all_fields + ",1]"), "invalid length 22, expected fewer elements in array");
}

TEST(SystemProfileReader, ErrorTexts) {
    // Null is refused where a field is not optional, even if that field has a default when absent.
    // Numbers are not converted: 100.0 is refused as a token limit despite being whole, and
    // 4294967296 is one past the 32-bit range. A custom bucket kind needs its text, so the bare
    // string is refused. Lengths for a trigger array leave out the leading tag, so ["schedule"]
    // counts as 0 and ["schedule","a","b"] as 2.
    const std::pair<const char*, const char*> cases[] = {
        {"null", "invalid type: null, expected struct SystemProfile"},
        {"7", "invalid type: integer `7`, expected struct SystemProfile"},
        {R"("s")", "invalid type: string \"s\", expected struct SystemProfile"},
        {R"({"id":null})", "invalid type: null, expected a string"},
        {R"({"memory_strategy":null})", "invalid type: null, expected struct MemoryStrategy"},
        {R"({"permission_policy":null})", "invalid type: null, expected struct PermissionPolicy"},
        {R"({"routing_policy":5})", "invalid type: integer `5`, expected struct RoutingPolicy"},
        {R"({"team_blueprint":"x"})", "invalid type: string \"x\", expected struct TeamBlueprint"},
        {R"({"bindings":null})", "invalid type: null, expected a sequence"},
        {R"({"routing_policy":{"task_role_map":{"a":1}}})", "invalid type: integer `1`, expected a string"},
        {R"({"routing_policy":{"task_role_map":[]}})", "invalid type: sequence, expected a map"},
        {R"({"status":"Active"})", "unknown variant `Active`, expected one of `active`, `archived`, `draft`"},
        {R"({"team_blueprint":{"roles":[{"id":"r","name":"R"}]}})", "missing field `description`"},
        {R"({"team_blueprint":{"roles":[{"id":"r","name":"R","description":null}]}})",
         "invalid type: null, expected a string"},
        {R"({"team_blueprint":{"roles":[["r","R"]]}})", "invalid length 2, expected struct AgentRole with 6 elements"},
        {R"({"team_blueprint":{"roles":[7]}})", "invalid type: integer `7`, expected struct AgentRole"},
        {R"({"memory_strategy":{"buckets":[{"kind":"user_profile"}]}})", "missing field `enabled`"},
        {R"({"memory_strategy":{"buckets":[["user_profile"]]}})",
         "invalid length 1, expected struct MemoryBucket with 3 elements"},
        {R"({"memory_strategy":{"buckets":[{"kind":"custom","enabled":true}]}})",
         "invalid type: unit variant, expected newtype variant"},
        {R"({"memory_strategy":{"buckets":[{"kind":"project_context","enabled":true}]}})",
         "unknown variant `project_context`, expected one of `user_profile`, `project_memory`, `system_rules`, "
         "`tool_usage`, `result_history`, `brand_style`, `channel_context`, `custom`"},
        {R"({"memory_strategy":{"buckets":[{"kind":{},"enabled":true}]}})",
         "invalid value: map, expected map with a single key"},
        {R"({"memory_strategy":{"buckets":[{"kind":{"custom":"a","tool_usage":null},"enabled":true}]}})",
         "invalid value: map, expected map with a single key"},
        {R"({"memory_strategy":{"buckets":[{"kind":{"tool_usage":1},"enabled":true}]}})",
         "invalid type: integer `1`, expected unit variant"},
        {R"({"memory_strategy":{"buckets":[{"kind":{"custom":1},"enabled":true}]}})",
         "invalid type: integer `1`, expected a string"},
        {R"({"memory_strategy":{"buckets":[{"kind":5,"enabled":true}]}})",
         "invalid type: integer `5`, expected string or map"},
        {R"({"memory_strategy":{"buckets":[{"kind":"brand_style","enabled":true,"max_tokens":4294967296}]}})",
         "invalid value: integer `4294967296`, expected u32"},
        {R"({"memory_strategy":{"buckets":[{"kind":"brand_style","enabled":true,"max_tokens":-1}]}})",
         "invalid value: integer `-1`, expected u32"},
        {R"({"memory_strategy":{"buckets":[{"kind":"brand_style","enabled":true,"max_tokens":100.0}]}})",
         "invalid type: floating point `100.0`, expected u32"},
        {R"({"automations":[{"id":"a","name":"A"}]})", "missing field `trigger`"},
        {R"({"automations":[{"id":"a","name":"A","enabled":null,"trigger":{"type":"manual"}}]})",
         "invalid type: null, expected a boolean"},
        {R"({"automations":[["a","A"]]})", "invalid length 2, expected struct AutomationRef with 4 elements"},
        {R"({"automations":[{"id":"a","name":"A","trigger":{}}]})", "missing field `type`"},
        {R"({"automations":[{"id":"a","name":"A","trigger":{"type":"schedule"}}]})", "missing field `cron`"},
        {R"({"automations":[{"id":"a","name":"A","trigger":"manual"}]})",
         "invalid type: string \"manual\", expected internally tagged enum AutomationTrigger"},
        {R"({"automations":[{"id":"a","name":"A","trigger":{"type":"cron"}}]})",
         "unknown variant `cron`, expected one of `task_complete`, `schedule`, `webhook`, `manual`"},
        {R"({"automations":[{"id":"a","name":"A","trigger":["schedule"]}]})",
         "invalid length 0, expected struct variant AutomationTrigger::Schedule with 1 element"},
        {R"({"automations":[{"id":"a","name":"A","trigger":["manual","x"]}]})",
         "invalid length 1, expected fewer elements in array"},
        {R"({"automations":[{"id":"a","name":"A","trigger":["schedule","a","b"]}]})",
         "invalid length 2, expected fewer elements in array"},
    };
    // The whole text is compared, so any change of wording, quoting or order of variant names in a
    // message has to be made in the table too.
    for (const auto& [input, error] : cases) EXPECT_EQ(read_error(input), error) << input;
}

TEST(SystemProfileReader, DuplicateKeysInTextAreRejected) {
    // A parsed JSON object holds one value per key, so a repeated key can be noticed only while
    // the text is being read. The last two rows show that this also holds inside a trigger, for
    // its type as well as its cron.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"name":"a","name":"b"})", "duplicate field `name`"},
        {R"({"id":"a","name":"A","trigger":{"type":"manual","type":"webhook"}})", "duplicate field `type`"},
        {R"({"id":"a","name":"A","trigger":{"type":"schedule","cron":"x","cron":"y"}})", "duplicate field `cron`"},
    };
    // The first row is a whole profile and the others are single automations, so it is read on its
    // own and the loop starts at 1.
    auto first = json::from_json_str<SystemProfile>(cases[0].first);
    ASSERT_FALSE(first);
    EXPECT_EQ(first.error().message(), cases[0].second);
    for (std::size_t i = 1; i < std::size(cases); ++i) {
        auto r = json::from_json_str<AutomationRef>(cases[i].first);
        ASSERT_FALSE(r) << cases[i].first;
        EXPECT_EQ(r.error().message(), cases[i].second);
    }
}

TEST(SystemProfileList, NullArrayAndFailures) {
    // There are two layers: the outer result says whether reading worked, and the inner optional
    // whether there was a list. Null is a success without a list.
    auto none = SystemProfile::list_from_json_value(nlohmann::json());
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);
    // Entries keep their order and equal ids are not merged; the list reader does not enforce
    // unique ids.
    auto two = SystemProfile::list_from_json_value(tree(R"([{"id":"same","name":"A"},{"id":"same","name":"B"}])"));
    ASSERT_TRUE(two && *two);
    ASSERT_EQ((*two)->size(), 2u);
    EXPECT_EQ((**two)[0].name, "A");
    EXPECT_EQ((**two)[1].name, "B");
    // One bad element fails the whole list, even though the empty object before it is a valid
    // profile. The error is that of the element and does not give its position.
    auto bad = SystemProfile::list_from_json_value(tree(R"([{},null])"));
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().to_string(), "invalid type: null, expected struct SystemProfile");
    auto text = SystemProfile::list_from_json_value(tree(R"("x")"));
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error().to_string(), "invalid type: string \"x\", expected a sequence");
}

TEST(SystemProfileTables, KeyAndVariantPositions) {
    // These positions are the ones the array form relies on: team_blueprint is the eleventh
    // element and prompts the last of 21. Inserting or reordering a field therefore changes what
    // existing arrays mean.
    EXPECT_EQ(SystemProfile::field_from_str("id"), 0u);
    EXPECT_EQ(SystemProfile::field_from_str("team_blueprint"), 10u);
    EXPECT_EQ(SystemProfile::field_from_str("prompts"), 20u);
    EXPECT_EQ(SystemProfile::field_from_str("templateType"), std::nullopt);
    EXPECT_EQ(AgentRole::field_from_str("description"), 2u);
    EXPECT_EQ(AgentRole::field_from_str("model"), 5u);
    EXPECT_EQ(AgentRole::field_from_str("Model"), std::nullopt);
    // Variant numbers follow the order in which the error texts list the names, with custom last
    // of eight. An unknown variant is an error, while an unknown field is an empty optional.
    // Letter case counts for both.
    EXPECT_EQ(MemoryBucketKind::deserialize_variant("custom").value(), 7u);
    EXPECT_FALSE(MemoryBucketKind::deserialize_variant("project_context"));
    EXPECT_EQ(Trigger::variant_from_str("schedule").value(), 1u);
    EXPECT_EQ(Trigger::variant_from_str("manual").value(), 3u);
    EXPECT_FALSE(Trigger::variant_from_str("Manual"));
}

}  // namespace
