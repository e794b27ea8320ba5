/*
 * Runs Config::load on real files in a temporary directory and checks the values read and the
 * exact text of the errors. The fixture keeps one settings.json path: load_text writes the input
 * there and loads it, load_ok unwraps a success, and load_error checks the error kind and strips
 * the path prefix. The tests go from missing and blank files, through key folding and the array
 * form of the document, to the messages for bad values. The last test hands a tree straight to
 * Config::from_json_value, which shows what the reader does when no folding has run.
 */
#include "config/config.hpp"

#include <gtest/gtest.h>

#include "json/tree.hpp"
#include "support/temp_dir.hpp"

using namespace config;

namespace {

using test_support::TempDir;
using test_support::write_file;

class ConfigLoad : public ::testing::Test {
protected:
    // Tests call this many times on one fixture, so each write has to replace the previous text
    // completely; leftover bytes would change the next parse.
    error::Result<Config> load_text(std::string_view text) {
        write_file(path_, text);
        return Config::load(path_);
    }
    Config load_ok(std::string_view text) {
        // A failed load is recorded without stopping the test, and a default Config comes back. A
        // caller that expects Config{} therefore still fails, through this check and not through
        // its own comparison.
        auto r = load_text(text);
        EXPECT_TRUE(r) << text << " -> " << (r ? "" : r.error().display());
        return r ? *r : Config{};
    }
    // The reader's message inside "Failed to parse settings file {path}: {message}".
    std::string load_error(std::string_view text) {
        auto r = load_text(text);
        EXPECT_FALSE(r) << text;
        // There is no error to inspect after an unexpected success, so the helper leaves before
        // error() is called.
        if (r) return {};
        EXPECT_EQ(r.error().kind(), error::Error::Kind::Config);
        const std::string prefix = "Failed to parse settings file " + path_.string() + ": ";
        const auto& message = r.error().text();
        // With a start position of 0, rfind can match only at the beginning, so this is a
        // starts-with test.
        EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
        // The min keeps substr from throwing std::out_of_range when the message is shorter than
        // the prefix; the result is then empty.
        return message.substr(std::min(prefix.size(), message.size()));
    }

    // Must stay declared before path_, whose initializer uses it: members are initialized in
    // declaration order.
    TempDir dir_;
    std::filesystem::path path_ = dir_ / "settings.json";
};

TEST_F(ConfigLoad, EmptyInputsGiveAnUnsetConfig) {
    // The parent directory is absent as well as the file, and that still counts as a successful
    // load.
    auto missing = Config::load(dir_ / "absent" / "settings.json");
    ASSERT_TRUE(missing);
    EXPECT_EQ(*missing, Config{});
    // Unreachable: a component of the path is a file, as when ".kivo" is no directory.
    write_file(dir_ / ".kivo", "x");
    auto unreachable = Config::load(dir_ / ".kivo" / "settings.json");
    ASSERT_TRUE(unreachable) << unreachable.error().display();
    EXPECT_EQ(*unreachable, Config{});
    // Blank text is accepted although it is not valid JSON, including one non-ASCII entry that
    // JSON's own whitespace set does not cover. The array entries are positional documents in
    // which no field is set.
    const char* blanks[] = {"", "  \n\t\r\n", "\xe3\x80\x80", "{}", "[]", "[null]"};
    for (const char* text : blanks) EXPECT_EQ(load_ok(text), Config{}) << text;
}

TEST_F(ConfigLoad, FailuresToReadAreIoErrors) {
    // The path exists but is no readable file, so unlike a missing file it is an error.
    auto directory = Config::load(dir_.path());
    ASSERT_FALSE(directory);
    EXPECT_EQ(directory.error().kind(), error::Error::Kind::Io);
    // The byte 0xff cannot occur in UTF-8. The failure counts as Io, not Config, so this test uses
    // load_text; load_error would reject the kind.
    auto bad_utf8 = load_text("{\"theme\":\"\xff\"}");
    ASSERT_FALSE(bad_utf8);
    EXPECT_EQ(bad_utf8.error().kind(), error::Error::Kind::Io);
}

TEST_F(ConfigLoad, SyntaxErrorsNameThePathAndPosition) {
    const std::string bom = load_error("\xef\xbb\xbf{}");
    EXPECT_NE(bom.find(" at line 1 column"), std::string::npos) << bom;
    const std::string broken = load_error("{\n  \"theme\": }");
    EXPECT_NE(broken.find(" at line 2 column"), std::string::npos) << broken;
}

TEST_F(ConfigLoad, FoldingAndSnakeCasePrecedence) {
    // Two other spellings feed steering_mode, and steeringMode has priority over queueMode when
    // both are present.
    EXPECT_EQ(load_ok(R"({"steeringMode":"a","queueMode":"b"})").steering_mode, "a");
    EXPECT_EQ(load_ok(R"({"queueMode":"b"})").steering_mode, "b");
    EXPECT_EQ(load_ok(R"({"sessionBackend":"sqlite"})").session_store, "sqlite");
    // The snake_case key wins by being present, whatever its value: its null leaves the setting
    // unset and the "a" is dropped.
    EXPECT_EQ(load_ok(R"({"steering_mode":null,"steeringMode":"a"})").steering_mode, std::nullopt);
    EXPECT_EQ(load_ok(R"({"defaultProvider":"x","default_provider":"y"})").default_provider, "y");
    EXPECT_EQ(load_ok(R"({"branchSummary":{"reserveTokens":7}})").branch_summary, BranchSummarySettings{7u});
    // A repeated key is no error at the top level; the later value replaces the earlier one.
    EXPECT_EQ(load_ok(R"({"theme":"a","theme":"b"})").theme, "b");
    EXPECT_EQ(load_ok(R"({"Theme":"x","THEME":"y"})"), Config{});
    // Keys that match no field are ignored before their values are looked at, so the mixed types
    // here cannot fail the load.
    EXPECT_EQ(load_ok(R"({"desktopTheme":{"x":1},"desktopSecurity":[1],"providerPreset":5,"defaultApiBaseURL":null,)"
                      R"("defaultApiProtocol":true,"defaultProviderName":"n"})"),
              Config{});
    // An empty string is a value of its own, distinct from an unset field.
    EXPECT_EQ(load_ok(R"({"theme":""})").theme, "");
}

TEST_F(ConfigLoad, BindingsAreFoldedInObjectsOnly) {
    // The first item has only the second forms, which are renamed. The second has both platform
    // and kind, so folding drops kind and "tg" stays.
    auto folded = load_ok(R"({"bindings":[{"kind":"qq","agentProfile":"a"},{"platform":"tg","kind":"qq"}]})");
    ASSERT_TRUE(folded.bindings);
    EXPECT_EQ((*folded.bindings)[0].platform, "qq");
    EXPECT_EQ((*folded.bindings)[0].agent_profile, "a");
    EXPECT_EQ((*folded.bindings)[1].platform, "tg");

    // Inside a positional document nothing is folded: the record reader sees both forms.
    std::string positional = "[";
    // Adds 41 nulls, which puts the next element at index 41, the position of bindings. A field
    // inserted before it in the positional order changes this count.
    for (int i = 1; i < 42; ++i) positional += "null,";
    const std::string binding_kind = positional + R"([{"kind":"qq","agentProfile":"a"}]])";
    auto unfolded = load_ok(binding_kind);
    ASSERT_TRUE(unfolded.bindings);
    EXPECT_EQ((*unfolded.bindings)[0].platform, "qq");
    // The same record loads in an object document, because folding removes kind first. Here both
    // keys reach the reader, which treats them as one field given twice.
    EXPECT_EQ(load_error(positional + R"([{"platform":"tg","kind":"qq"}]])"), "duplicate field `platform`");
    // One more null fills bindings, so the object lands on onboarding. Its reader knows no
    // camelCase form, hence chosenProvider is ignored while chosen_model is read.
    const std::string onboarding = positional + R"(null,{"chosenProvider":"p","chosen_model":"m"}])";
    auto ob = load_ok(onboarding);
    ASSERT_TRUE(ob.onboarding);
    EXPECT_EQ(ob.onboarding->chosen_provider, std::nullopt);
    EXPECT_EQ(ob.onboarding->chosen_model, "m");
}

TEST_F(ConfigLoad, PositionalDocument) {
    // A short array is accepted: the positions after its end stay unset.
    auto first = load_ok(R"(["dark"])");
    EXPECT_EQ(first.theme, "dark");
    EXPECT_EQ(first.default_provider, std::nullopt);
    std::string all(R"([null)");
    // The text now holds 46 nulls, so the next element is the 47th and last position, bridge. Two
    // further nulls make 48 elements, one too many, and the error reports that full length.
    for (int i = 1; i < 46; ++i) all += ",null";
    EXPECT_EQ(load_ok(all + R"(,{"port":1}])").bridge->port, 1);
    EXPECT_EQ(load_error(all + ",null,null]"), "invalid length 48, expected fewer elements in array");
}

TEST_F(ConfigLoad, ReadsEveryKindOfField) {
    auto c = load_ok(R"({
      "theme": "dark", "hideThinkingBlock": true, "editorPaddingX": 4294967295, "enabledModels": ["a", "a"],
      "compaction": {"enabled": true}, "packages": ["p"], "skills": [], "extensionRisk": {"alpha": 0.5},
      "systems": [{"name": "Team"}], "agentProfiles": {"b": {}, "a": {}}, "bridge": {},
      "onboarding": {"completed": true, "version": 2}, "thinkingBudgets": {"low": 10}
    })");
    EXPECT_EQ(c.theme, "dark");
    EXPECT_EQ(c.hide_thinking_block, true);
    // The largest value that fits in 32 unsigned bits; one more is rejected in the table of bad
    // values below.
    EXPECT_EQ(c.editor_padding_x, 4294967295u);
    EXPECT_EQ(c.enabled_models, (std::vector<std::string>{"a", "a"}));
    EXPECT_EQ(c.compaction, (CompactionSettings{true, std::nullopt, std::nullopt}));
    ASSERT_TRUE(c.packages);
    EXPECT_EQ(c.packages->size(), 1u);
    // An empty array gives a set but empty list, not an unset field.
    EXPECT_EQ(c.skills, std::vector<std::string>{});
    EXPECT_EQ(c.extension_risk->alpha, 0.5);
    ASSERT_TRUE(c.systems);
    ASSERT_EQ(c.systems->size(), 1u);
    EXPECT_EQ((*c.systems)[0].name, "Team");
    // The input names no template type, so this is the reader's default.
    EXPECT_EQ((*c.systems)[0].template_type, "custom");
    ASSERT_TRUE(c.agent_profiles);
    // The file lists "b" first; the map orders profiles by id.
    EXPECT_EQ(c.agent_profiles->begin()->first, "a");
    EXPECT_EQ(c.bridge, BridgeSettings{});
    EXPECT_EQ(c.onboarding->version, 2u);
    EXPECT_EQ(c.thinking_budgets->low, 10u);
}

TEST_F(ConfigLoad, ABadValueAnywhereFailsTheWholeFile) {
    // The comparison is exact, so these messages carry no line and column, unlike the syntax
    // errors. An integer outside the range of its field is an "invalid value", while a fraction
    // such as 2.5 is an "invalid type".
    const std::pair<const char*, const char*> cases[] = {
        {R"({"theme":5})", "invalid type: integer `5`, expected a string"},
        {R"({"hide_thinking_block":"yes"})", "invalid type: string \"yes\", expected a boolean"},
        {R"({"editor_padding_x":-1})", "invalid value: integer `-1`, expected u32"},
        {R"({"editor_padding_x":2.5})", "invalid type: floating point `2.5`, expected u32"},
        {R"({"editorPaddingX":4294967296})", "invalid value: integer `4294967296`, expected u32"},
        {R"({"skills":["a",null]})", "invalid type: null, expected a string"},
        {R"({"bindings":{}})", "invalid type: map, expected a sequence"},
        {R"({"bindings":[null]})", "invalid type: null, expected struct BindingConfig"},
        {R"({"systems":"x"})", "invalid type: string \"x\", expected a sequence"},
        {R"({"systems":[{},null]})", "invalid type: null, expected struct SystemProfile"},
        {R"({"agentProfiles":[]})", "invalid type: sequence, expected a map"},
        {R"({"images":"small"})", "invalid type: string \"small\", expected struct ImageSettings"},
        {R"({"packages":[42]})", "data did not match any variant of untagged enum PackageSource"},
        {R"({"bridge":{"port":null}})", "invalid type: null, expected u16"},
        {"null", "invalid type: null, expected struct Config"},
        {"true", "invalid type: boolean `true`, expected struct Config"},
        {"12", "invalid type: integer `12`, expected struct Config"},
        {R"("text")", "invalid type: string \"text\", expected struct Config"},
    };
    for (const auto& [input, error] : cases) EXPECT_EQ(load_error(input), error) << input;
}

TEST_F(ConfigLoad, FirstBadValueInKeyOrderIsReported) {
    // Members are read in byte order of their keys, not file order.
    EXPECT_EQ(load_error(R"({"theme":1,"bridge":{"port":"x"}})"), "invalid type: string \"x\", expected u16");
}

TEST(ConfigFromJsonValue, ReadsAFoldedTree) {
    auto tree = json::parse_tree(R"({"theme":"t","steeringMode":"ignored: not folded"})");
    ASSERT_TRUE(tree);
    // Folding is no part of this call, so steeringMode is just an unknown key here.
    auto c = Config::from_json_value(*tree);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->theme, "t");
    EXPECT_EQ(c->steering_mode, std::nullopt);
}

}  // namespace
