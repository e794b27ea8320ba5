/*
 * Checks how settings groups are read from a JSON tree: which shapes and key spellings are
 * accepted, which numbers fit, and the exact text of each error. Two templates do the reading, one
 * for input that must succeed and one for input that must fail, and the tests compare what they
 * return. Package sources use the same templates but yield a list.
 */
#include "config/behaviour_settings.hpp"

#include <gtest/gtest.h>

#include "config/json_tree.hpp"
#include "json/tree.hpp"

using namespace config;

namespace {

using config_test::tree;

// The return type is taken from the reader itself, since some readers yield one optional object
// and others an optional list. The call inside decltype is not evaluated.
template <class T>
auto read_ok(std::string_view text) -> typename decltype(T::from_json_value(nlohmann::json()))::value_type {
    auto r = T::from_json_value(tree(text));
    EXPECT_TRUE(r) << text << " -> " << (r ? "" : r.error().to_string());
    // EXPECT only records the failure, so this line keeps the test from dereferencing an error.
    if (!r) return {};
    return *r;
}

// The signature is the same for every T, which lets the error table below hold its instances as
// plain function pointers.
template <class T>
std::string read_error(std::string_view text) {
    auto r = T::from_json_value(tree(text));
    EXPECT_FALSE(r) << text;
    return r ? std::string() : r.error().to_string();
}

TEST(BehaviourSettings, NullAndEmptyObjects) {
    // A null group counts as not given, while an empty object is a group with no field set. Null
    // members are treated like missing ones.
    EXPECT_EQ(read_ok<CompactionSettings>("null"), std::nullopt);
    EXPECT_EQ(read_ok<CompactionSettings>("{}"), CompactionSettings{});
    EXPECT_EQ(read_ok<CompactionSettings>(R"({"enabled":null,"reserve_tokens":null})"), CompactionSettings{});
}

TEST(BehaviourSettings, BothKeyFormsAndPositionalForm) {
    const RetrySettings three{std::nullopt, 3u, std::nullopt, std::nullopt};
    EXPECT_EQ(read_ok<RetrySettings>(R"({"maxRetries":3})"), three);
    EXPECT_EQ(read_ok<RetrySettings>(R"({"max_retries":3})"), three);
    // An array fills the fields in declaration order. Missing elements at the end leave their
    // fields unset, and null skips one, so [null,null,5] sets only the third.
    EXPECT_EQ(read_ok<CompactionSettings>("[true,1000]"), (CompactionSettings{true, 1000u, std::nullopt}));
    EXPECT_EQ(read_ok<CompactionSettings>("[null,null,5]"), (CompactionSettings{std::nullopt, std::nullopt, 5u}));
    // Keys match by exact case: "High" is ignored as unknown, and only "high" sets the fourth
    // field.
    EXPECT_EQ(read_ok<ThinkingBudgets>(R"({"High":1,"high":2,"extra":[1]})"),
              (ThinkingBudgets{std::nullopt, std::nullopt, std::nullopt, 2u, std::nullopt}));
    EXPECT_EQ(read_ok<ExtensionRiskConfig>(R"({"decision_timeout":5})"), ExtensionRiskConfig{});
}

TEST(BehaviourSettings, NumberRules) {
    EXPECT_EQ(read_ok<MarkdownSettings>(R"({"codeBlockIndent":255})"), MarkdownSettings{255});
    // 4294967296 is one more than 32 bits can hold, so the timeout must be read as a wider number.
    // An integer is accepted for the floating-point alpha.
    auto risk = read_ok<ExtensionRiskConfig>(R"({"decisionTimeoutMs":4294967296,"alpha":1})");
    ASSERT_TRUE(risk);
    EXPECT_EQ(risk->decision_timeout_ms, 4294967296u);
    EXPECT_EQ(risk->alpha, 1.0);
}

TEST(BehaviourSettings, ErrorTexts) {
    struct Case {
        std::string (*read)(std::string_view);
        const char* input;
        const char* error;
    };
    // A value of the wrong kind is an "invalid type", while an integer outside the field's range
    // is an "invalid value". 3.0 is refused for u32 although it is whole. 256 and -1 lie just
    // outside u8.
    const Case cases[] = {
        {read_error<RetrySettings>, R"({"maxRetries":3.0})", "invalid type: floating point `3.0`, expected u32"},
        {read_error<RetrySettings>, R"({"max_retries":3.0})", "invalid type: floating point `3.0`, expected u32"},
        {read_error<MarkdownSettings>, R"({"codeBlockIndent":256})", "invalid value: integer `256`, expected u8"},
        {read_error<MarkdownSettings>, R"({"codeBlockIndent":-1})", "invalid value: integer `-1`, expected u8"},
        {read_error<ExtensionRiskConfig>, R"({"windowSize":4294967296})",
         "invalid value: integer `4294967296`, expected u32"},
        {read_error<ExtensionRiskConfig>, R"({"alpha":"0.5"})", "invalid type: string \"0.5\", expected f64"},
        {read_error<CompactionSettings>, "[true,1,2,3]", "invalid length 4, expected fewer elements in array"},
        {read_error<ImageSettings>, R"("small")",
         "invalid type: string \"small\", expected struct ImageSettings"},
        {read_error<RetrySettings>, "5", "invalid type: integer `5`, expected struct RetrySettings"},
        {read_error<ExtensionPolicyConfig>, R"({"allowDangerous":"yes"})",
         "invalid type: string \"yes\", expected a boolean"},
        {read_error<RepairPolicyConfig>, R"({"mode":1})", "invalid type: integer `1`, expected a string"},
        // Only reached when both forms survive (folding prevents it in settings files).
        {read_error<CompactionSettings>, R"({"reserveTokens":1,"reserve_tokens":2})",
         "duplicate field `reserve_tokens`"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.read(c.input), c.error) << c.input;
}

TEST(PackageSources, PlainAndDetailedFormsInOrder) {
    // A string becomes the plain form and an object the detailed one. A null kind reads as unset,
    // and the unknown member "x" is ignored.
    auto list = read_ok<PackageSource>(R"(["a",{"source":"b","local":true},{"source":"c","kind":null,"x":1}])");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 3u);
    EXPECT_EQ((*list)[0], PackageSource{PackageSource::Plain{"a"}});
    EXPECT_EQ((*list)[1], (PackageSource{PackageSource::Detailed{"b", true, std::nullopt}}));
    EXPECT_EQ((*list)[2], (PackageSource{PackageSource::Detailed{"c", std::nullopt, std::nullopt}}));
    EXPECT_EQ(read_ok<PackageSource>("null"), std::nullopt);
}

TEST(PackageSources, ElementsFittingNoFormFailAlike) {
    // One bad element fails the whole list. The text is the same for each, whether the source is
    // missing, a member has the wrong type or the element is neither string nor object.
    const char* inputs[] = {R"([{"local":true}])",          "[42]", "[null]", R"([["a"]])",
                            R"([{"source":"a","local":1}])", "[true]", R"([{"source":5}])"};
    for (const char* input : inputs)
        EXPECT_EQ(read_error<PackageSource>(input), "data did not match any variant of untagged enum PackageSource")
            << input;
    // A value that is no array fails earlier, with an error about the list itself.
    EXPECT_EQ(read_error<PackageSource>(R"("a")"), "invalid type: string \"a\", expected a sequence");
}

}  // namespace
