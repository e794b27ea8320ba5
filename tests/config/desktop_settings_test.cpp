/*
 * Checks the readers that turn parsed JSON trees into bridge, agent profile, binding and
 * onboarding settings, with no file access and no key folding before them. Their results have two
 * layers: the outer one tells whether the tree was accepted, and the optional inside is empty
 * when, for example, the bridge or the bindings are null. Tests therefore check both layers before
 * they look at a value. The error tables pin whole messages, so a change of wording in a reader
 * shows up here.
 */
#include "config/desktop_settings.hpp"

#include <gtest/gtest.h>

#include "config/json_tree.hpp"
#include "json/tree.hpp"

using namespace config;

namespace {

using config_test::tree;

// Flattens the two layers into one optional. A reader error also returns nullopt, but it has been
// recorded as a test failure by then, so it cannot pass for a null input.
std::optional<BridgeSettings> bridge(std::string_view text) {
    auto r = BridgeSettings::from_json_value(tree(text));
    EXPECT_TRUE(r) << text << " -> " << (r ? "" : r.error().to_string());
    return r ? *r : std::nullopt;
}

// An input that is wrongly accepted returns an empty string, so the caller's comparison fails as
// well and names the expected message.
std::string bridge_error(std::string_view text) {
    auto r = BridgeSettings::from_json_value(tree(text));
    EXPECT_FALSE(r) << text;
    return r ? std::string() : r.error().to_string();
}

TEST(BridgeSettingsReader, DefaultsForAbsentKeys) {
    // Null means no bridge settings at all, while the empty object below gives settings filled
    // with defaults.
    EXPECT_EQ(bridge("null"), std::nullopt);
    auto empty = bridge("{}");
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->enabled);
    EXPECT_EQ(empty->port, 43115);
    EXPECT_EQ(empty->control_plane_url, std::nullopt);
    EXPECT_EQ(empty->device_label, std::nullopt);
    EXPECT_EQ(empty->device_id, std::nullopt);
    EXPECT_TRUE(empty->allowed_scopes.empty());
    // The null leaves the URL unset, and controlPlaneUrl does not fill it because this reader
    // takes no camelCase form.
    EXPECT_EQ(bridge(R"({"control_plane_url":null,"controlPlaneUrl":"https://x"})")->control_plane_url, std::nullopt);
    // Zero and 65535 are the two ends of the accepted range, both included.
    EXPECT_EQ(bridge(R"({"port":0})")->port, 0);
    EXPECT_EQ(bridge(R"({"port":65535})")->port, 65535);
}

TEST(BridgeSettingsReader, ScopesInBothFormsKeepOrderAndRepeats) {
    // A scope may be written as a string or as an object with one key whose value is null; both
    // name the same enumerator. The list is not treated as a set, so the repeated scope stays.
    auto b = bridge(R"({"allowed_scopes":["systems_read",{"artifact_sync":null},"systems_read"]})");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->allowed_scopes,
              (std::vector{BridgeScope::SystemsRead, BridgeScope::ArtifactSync, BridgeScope::SystemsRead}));
}

TEST(BridgeSettingsReader, PositionalForm) {
    // The last position, the scopes, may be left out and is then an empty list. The three nulls
    // before it have to be written, as the length errors below show.
    auto b = bridge("[true,8080,null,null,null]");
    ASSERT_TRUE(b);
    EXPECT_EQ(*b, (BridgeSettings{true, 8080, std::nullopt, std::nullopt, std::nullopt, {}}));
    auto full = bridge(R"([false,1,"u","l","d",["remote_launch"]])");
    ASSERT_TRUE(full);
    EXPECT_EQ(*full, (BridgeSettings{false, 1, "u", "l", "d", {BridgeScope::RemoteLaunch}}));
}

TEST(BridgeSettingsReader, ErrorTexts) {
    // An absent enabled, port or allowed_scopes takes its default, but an explicit null for one of
    // them is an error. A port of 43115.0 is refused despite its whole value, because the reader
    // goes by the number's written form. Scope names are matched with their letter case, and the
    // object form needs exactly one key with a null value.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"port":65536})", "invalid value: integer `65536`, expected u16"},
        {R"({"port":-1})", "invalid value: integer `-1`, expected u16"},
        {R"({"port":43115.0})", "invalid type: floating point `43115.0`, expected u16"},
        {R"({"port":"43115"})", "invalid type: string \"43115\", expected u16"},
        {R"({"enabled":null})", "invalid type: null, expected a boolean"},
        {R"({"port":null})", "invalid type: null, expected u16"},
        {R"({"allowed_scopes":null})", "invalid type: null, expected a sequence"},
        {R"({"allowed_scopes":["Systems_Read"]})",
         "unknown variant `Systems_Read`, expected one of `systems_read`, `artifacts_read`, `remote_launch`, "
         "`vault_metadata_sync`, `artifact_sync`"},
        {R"({"allowed_scopes":[{}]})", "invalid value: map, expected map with a single key"},
        {R"({"allowed_scopes":[{"systems_read":null,"artifact_sync":null}]})",
         "invalid value: map, expected map with a single key"},
        {R"({"allowed_scopes":[{"systems_read":true}]})", "invalid type: boolean `true`, expected unit variant"},
        {R"({"allowed_scopes":[null]})", "invalid type: null, expected string or map"},
        {"[]", "invalid length 2, expected struct BridgeSettings with 6 elements"},
        {"[true]", "invalid length 2, expected struct BridgeSettings with 6 elements"},
        {"[true,8080]", "invalid length 2, expected struct BridgeSettings with 6 elements"},
        {"[true,8080,null]", "invalid length 3, expected struct BridgeSettings with 6 elements"},
        {"[true,8080,null,null]", "invalid length 4, expected struct BridgeSettings with 6 elements"},
        {"[true,8080,null,null,null,[],1]", "invalid length 7, expected fewer elements in array"},
        {"true", "invalid type: boolean `true`, expected struct BridgeSettings"},
    };
    // In the array cases the reported length is the index of the first missing position without a
    // default. Positions 0 and 1 have defaults, so "[]", "[true]" and "[true,8080]" all stop at
    // index 2. With three elements the reader stops at index 3. Seven elements are one too many
    // and give the other message, with the real length.
    for (const auto& [input, error] : cases) EXPECT_EQ(bridge_error(input), error) << input;
}

TEST(AgentProfiles, MapIsOrderedByIdBytes) {
    // An empty id is allowed and sorts first. Capitals come before small letters in byte order, so
    // "A" precedes "a" although the input starts with "b".
    auto map = AgentProfileConfig::map_from_json_value(tree(R"({"b":{},"A":{"mode":"override"},"a":{},"":{}})"));
    // The first test is for a reader error, the second for an empty optional; the double
    // dereference below needs both.
    ASSERT_TRUE(map && *map);
    std::vector<std::string> ids;
    for (const auto& [id, profile] : **map) ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<std::string>{"", "A", "a", "b"}));
    EXPECT_EQ((**map).at("A").mode, "override");
}

TEST(AgentProfiles, CamelCaseKeysNameNoField) {
    // displayName is dropped without an error, so a misspelled key shows only as an unset field.
    // Repeated skills are kept as written.
    auto map = AgentProfileConfig::map_from_json_value(
        tree(R"({"p":{"displayName":"X","description":"d","skills":["s","s"]}})"));
    ASSERT_TRUE(map && *map);
    const auto& p = (**map).at("p");
    EXPECT_EQ(p.display_name, std::nullopt);
    EXPECT_EQ(p.description, "d");
    EXPECT_EQ(p.skills, (std::vector<std::string>{"s", "s"}));
}

TEST(AgentProfiles, ErrorTexts) {
    // A null profile is an error and not an empty profile, unlike the {} accepted in the tests
    // above.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"p":null})", "invalid type: null, expected struct AgentProfileConfig"},
        {R"({"p":"x"})", "invalid type: string \"x\", expected struct AgentProfileConfig"},
        {R"({"p":3})", "invalid type: integer `3`, expected struct AgentProfileConfig"},
        {R"([{}])", "invalid type: sequence, expected a map"},
        {R"({"p":{"skills":[null]}})", "invalid type: null, expected a string"},
    };
    for (const auto& [input, error] : cases) {
        auto r = AgentProfileConfig::map_from_json_value(tree(input));
        ASSERT_FALSE(r) << input;
        EXPECT_EQ(r.error().to_string(), error) << input;
    }
    // A profile may also be an array. The three elements given are enough: the positions after
    // them stay at their defaults, whereas a bridge array of that length is refused.
    auto positional = AgentProfileConfig::map_from_json_value(tree(R"({"p":["Name",null,"follow_main"]})"));
    ASSERT_TRUE(positional && *positional);
    EXPECT_EQ((**positional).at("p").display_name, "Name");
    EXPECT_EQ((**positional).at("p").mode, "follow_main");
}

TEST(Bindings, ReadsFieldsAndSecondForms) {
    // This reader itself accepts kind for platform and agentProfile for agent_profile, so these
    // work even where no folding took place. The config member takes any JSON value and keeps it
    // unparsed.
    auto list = BindingConfig::from_json_value(tree(
        R"([{}, {"kind":"qq","agentProfile":"ops","enabled":null}, {"id":"t","platform":"telegram","config":"raw"},
            {"config":[1,{"a":null}]}, {"config":null,"enabled":false}])"));
    ASSERT_TRUE(list && *list);
    const auto& b = **list;
    ASSERT_EQ(b.size(), 5u);
    // Absent id and platform become empty strings, not unset optionals, which is why null is
    // refused for them in the error table below.
    EXPECT_EQ(b[0], BindingConfig{});
    EXPECT_EQ(b[1], (BindingConfig{"", "qq", std::nullopt, "ops", std::nullopt}));
    // A plain string is stored as a JSON string; the reader does not require an object here.
    EXPECT_EQ(b[2], (BindingConfig{"t", "telegram", std::nullopt, std::nullopt, nlohmann::json("raw")}));
    EXPECT_EQ(b[3].config, tree(R"([1,{"a":null}])"));
    // A null config counts as absent and is not stored as a JSON null, while enabled keeps an
    // explicit false apart from unset.
    EXPECT_EQ(b[4], (BindingConfig{"", "", false, std::nullopt, std::nullopt}));

    // An empty array is a list that is present with no items; null below means that there is no
    // list.
    auto empty = BindingConfig::from_json_value(tree("[]"));
    ASSERT_TRUE(empty && *empty);
    EXPECT_TRUE((*empty)->empty());
    auto none = BindingConfig::from_json_value(tree("null"));
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);
}

TEST(Bindings, ErrorTexts) {
    // Giving both spellings of one field is an error at this level, even with different values.
    // One bad item fails the whole list: in the last case the valid first binding is not returned.
    const std::pair<const char*, const char*> cases[] = {
        {R"([{"id":null}])", "invalid type: null, expected a string"},
        {R"([{"platform":null}])", "invalid type: null, expected a string"},
        {R"([{"platform":"a","kind":"b"}])", "duplicate field `platform`"},
        {R"([{"agent_profile":"a","agentProfile":"b"}])", "duplicate field `agent_profile`"},
        {R"([null])", "invalid type: null, expected struct BindingConfig"},
        {R"({"id":"x"})", "invalid type: map, expected a sequence"},
        {R"([{"id":"ok"},{"enabled":"yes"}])", "invalid type: string \"yes\", expected a boolean"},
    };
    for (const auto& [input, error] : cases) {
        auto r = BindingConfig::from_json_value(tree(input));
        ASSERT_FALSE(r) << input;
        EXPECT_EQ(r.error().to_string(), error) << input;
    }
}

TEST(Onboarding, VersionRangeAndExactKeys) {
    // Only version matches a field. "complete" is not the field's name and chosenProvider is a
    // camelCase form, so both are ignored and the rest stays unset.
    auto ok = OnboardingConfig::from_json_value(tree(R"({"version":2,"complete":true,"chosenProvider":"x"})"));
    ASSERT_TRUE(ok && *ok);
    EXPECT_EQ(**ok, (OnboardingConfig{std::nullopt, 2u, std::nullopt, std::nullopt, std::nullopt}));
    // The version must be written as an integer from 0 to 4294967295: 2.0 fails by its form, -1
    // and 4294967296 by their range.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"version":2.0})", "invalid type: floating point `2.0`, expected u32"},
        {R"({"version":-1})", "invalid value: integer `-1`, expected u32"},
        {R"({"version":4294967296})", "invalid value: integer `4294967296`, expected u32"},
        {R"("done")", "invalid type: string \"done\", expected struct OnboardingConfig"},
    };
    for (const auto& [input, error] : cases) {
        auto r = OnboardingConfig::from_json_value(tree(input));
        ASSERT_FALSE(r) << input;
        EXPECT_EQ(r.error().to_string(), error) << input;
    }
}

}  // namespace
