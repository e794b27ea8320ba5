/*
 * Feeds JSON texts through the session library's readers for usage counters and stop reasons,
 * writes each accepted value back, and compares the result with an exact expected text. Two small
 * wrappers turn a read and a write into one string, which is either the rewritten JSON or a text
 * starting with "error: ", so the tables can hold good and bad input in the same form. The last
 * test skips the readers and drives the member writers directly, checking that they can add their
 * members to an object that is already open.
 */
#include <gtest/gtest.h>

#include "codec_helpers.hpp"
#include "session/usage.hpp"

using namespace session;

namespace {

using session_test::Case;

// Pairs the reader with the record writer, so a passing row pins both the values taken in and the
// exact bytes given back.
std::string usage(std::string_view text) {
    return session_test::read_then_write(text, Usage::deserialize, json::write_record<Usage>);
}

// Same shape as `usage`, but the reader is a free function and the writer comes from the enum's
// codec.
std::string stop_reason(std::string_view text) {
    return session_test::read_then_write(text, session::deserialize_stop_reason, json::Codec<StopReason>::write);
}

// A complete, valid cost member without outer braces. Rows that use it can fail only because of
// the members placed before it.
constexpr std::string_view kCost = R"("cost":{"input":0,"output":0,"cacheRead":0,"cacheWrite":0,"total":0})";

// In the format string `{{` and `}}` stand for literal braces, and the two `{}` take the members
// and the cost. For example, `"input":1` becomes `{"input":1,"cost":{...}}`. `members` must not be
// empty, or the object would start with a comma.
std::string usage_with(std::string_view members) { return fmt::format("{{{},{}}}", members, kCost); }

// The first row gives its members in reverse, and the output still has the fixed order.
// 18446744073709551615 is 2^64-1, the largest u64, and must come back without passing through a
// double. The last row uses the array form, where position alone decides the field: the fifth
// number is `totalTokens` and the nested array is the cost.
TEST(Usage, RoundTripsNumbersUnchanged) {
    const Case cases[] = {
        // Totals are carried as recorded, not summed; costs as shortest doubles with ".0".
        {R"({"totalTokens":99,"cost":{"total":7,"cacheWrite":1e-7,"cacheRead":3,"output":0.25,"input":0},"cacheWrite":4,"cacheRead":3,"output":2,"input":1})",
         R"({"input":1,"output":2,"cacheRead":3,"cacheWrite":4,"totalTokens":99,"cost":{"input":0.0,"output":0.25,"cacheRead":3.0,"cacheWrite":1e-7,"total":7.0}})"},
        {R"({"input":0,"output":18446744073709551615,"cacheRead":0,"cacheWrite":0,"totalTokens":18446744073709551615,"cost":{"input":-2,"output":1e300,"cacheRead":0.1,"cacheWrite":123456.5,"total":-0.0}})",
         R"({"input":0,"output":18446744073709551615,"cacheRead":0,"cacheWrite":0,"totalTokens":18446744073709551615,"cost":{"input":-2.0,"output":1e300,"cacheRead":0.1,"cacheWrite":123456.5,"total":-0.0}})"},
        // Extra members of any name are skipped and not written back.
        {R"({"input":1,"output":2,"cacheRead":3,"cacheWrite":4,"totalTokens":5,"x":[1],"cost":{"input":1,"output":2,"cacheRead":3,"cacheWrite":4,"total":5,"currency":"EUR"}})",
         R"({"input":1,"output":2,"cacheRead":3,"cacheWrite":4,"totalTokens":5,"cost":{"input":1.0,"output":2.0,"cacheRead":3.0,"cacheWrite":4.0,"total":5.0}})"},
        {R"([1,2,3,4,5,[0.5,1,2,3,4]])",
         R"({"input":1,"output":2,"cacheRead":3,"cacheWrite":4,"totalTokens":5,"cost":{"input":0.5,"output":1.0,"cacheRead":2.0,"cacheWrite":3.0,"total":4.0}})"},
    };
    // The input is printed on failure because the rows carry no names of their own.
    for (const auto& c : cases) EXPECT_EQ(usage(c.in), c.out) << c.in;
}

// Pins the exact wording of each refusal. Counters take integers only, so 12.0 is refused although
// it is whole, and 1e3 is reported as `1000.0`. When several fields are absent the first in field
// order is named: with `cacheWrite` and `totalTokens` both left out, the text says `cacheWrite`. A
// misspelt `cache_read` is skipped as an extra member, so it shows up as a missing `cacheRead`.
// Short and long arrays have different texts: five elements lack the cost, while seven are counted
// to the end before the error is given.
TEST(Usage, Errors) {
    const Case cases[] = {
        {usage_with(R"("input":1,"output":2,"cacheRead":3,"cacheWrite":4,"totalTokens":12.0)"),
         "error: invalid type: floating point `12.0`, expected u64"},
        {usage_with(R"("input":1,"output":2,"cacheRead":3,"cacheWrite":4,"totalTokens":1e3)"),
         "error: invalid type: floating point `1000.0`, expected u64"},
        {usage_with(R"("input":-1,"output":2,"cacheRead":3,"cacheWrite":4,"totalTokens":1)"),
         "error: invalid value: integer `-1`, expected u64"},
        {usage_with(R"("input":"1","output":2,"cacheRead":3,"cacheWrite":4,"totalTokens":1)"),
         "error: invalid type: string \"1\", expected u64"},
        {usage_with(R"("input":null,"output":2,"cacheRead":3,"cacheWrite":4,"totalTokens":1)"),
         "error: invalid type: null, expected u64"},
        {usage_with(R"("input":1,"input":1,"output":2,"cacheRead":3,"cacheWrite":4,"totalTokens":1)"),
         "error: duplicate field `input`"},
        {usage_with(R"("input":1,"output":2,"cacheRead":3)"), "error: missing field `cacheWrite`"},
        {usage_with(R"("input":1,"output":2,"cache_read":3,"cacheWrite":4,"totalTokens":1)"),
         "error: missing field `cacheRead`"},
        {R"({"input":1,"output":2,"cacheRead":3,"cacheWrite":4,"totalTokens":1})", "error: missing field `cost`"},
        {R"({"input":1,"output":2,"cacheRead":3,"cacheWrite":4,"totalTokens":1,"cost":null})",
         "error: invalid type: null, expected struct Cost"},
        {R"({"input":1,"output":2,"cacheRead":3,"cacheWrite":4,"totalTokens":1,"cost":{"input":null}})",
         "error: invalid type: null, expected f64"},
        {R"({"input":1,"output":2,"cacheRead":3,"cacheWrite":4,"totalTokens":1,"cost":{"input":"1"}})",
         "error: invalid type: string \"1\", expected f64"},
        {R"({"input":1,"output":2,"cacheRead":3,"cacheWrite":4,"totalTokens":1,"cost":{"input":1,"output":1,"cacheRead":1,"cacheWrite":1}})",
         "error: missing field `total`"},
        {R"({"input":1,"output":2,"cacheRead":3,"cacheWrite":4,"totalTokens":1,"cost":{"total":1,"total":2}})",
         "error: duplicate field `total`"},
        {"[1,2,3,4,5]", "error: invalid length 5, expected struct Usage with 6 elements"},
        {"[1,2,3,4,5,[1,2,3,4,5],6]", "error: invalid length 7, expected 6 elements in sequence"},
        {"[1,2,3,4,5,[1,2,3,4]]", "error: invalid length 4, expected struct Cost with 5 elements"},
        {"[1,2,3,4,5,[1,2,3,4,5,6]]", "error: invalid length 6, expected 5 elements in sequence"},
        {R"("x")", "error: invalid type: string \"x\", expected struct Usage"},
    };
    for (const auto& c : cases) EXPECT_EQ(usage(c.in), c.out) << c.in;
}

// 18446744073709551616 is 2^64, one more than a u64 can hold. The number is then taken as floating
// point, so the error speaks of a wrong type and not of a range.
TEST(Usage, IntegerTooLargeForSixtyFourBitsIsATypeError) {
    const auto out =
        usage(usage_with(R"("input":18446744073709551616,"output":2,"cacheRead":3,"cacheWrite":4,"totalTokens":1)"));
    // Only the start and the end of the text are checked, which leaves the printed digits of the
    // rounded double open.
    EXPECT_TRUE(out.starts_with("error: invalid type: floating point `")) << out;
    EXPECT_TRUE(out.ends_with("`, expected u64")) << out;
}

// A stop reason may be a plain string or an object with one member whose value is null or `{}`;
// both are written back as the plain string. Names are matched exactly, so `Stop` and `tool_use`
// are unknown. An empty object and one with two members give the same error, since neither has a
// single key.
TEST(StopReason, ReadsTextsAndSingleMemberObjects) {
    const Case cases[] = {
        {R"("stop")", R"("stop")"},
        {R"("length")", R"("length")"},
        {R"("toolUse")", R"("toolUse")"},
        {R"("error")", R"("error")"},
        {R"("aborted")", R"("aborted")"},
        {R"({"length":null})", R"("length")"},
        {R"({"aborted":{}})", R"("aborted")"},
        {R"("tool_use")",
         "error: unknown variant `tool_use`, expected one of `stop`, `length`, `toolUse`, `error`, `aborted`"},
        {R"({"Stop":null})", "error: unknown variant `Stop`, expected one of `stop`, `length`, `toolUse`, `error`, `aborted`"},
        {"{}", "error: invalid value: map, expected map with a single key"},
        {R"({"stop":null,"length":null})", "error: invalid value: map, expected map with a single key"},
        {R"({"length":1})", "error: invalid type: integer `1`, expected unit"},
        {R"({"length":{"a":1}})", "error: invalid type: map, expected unit"},
        {"5", "error: invalid type: integer `5`, expected string or map"},
        {"null", "error: invalid type: null, expected string or map"},
        {R"(["stop"])", "error: invalid type: sequence, expected string or map"},
    };
    for (const auto& c : cases) EXPECT_EQ(stop_reason(c.in), c.out) << c.in;
}

TEST(UsageWriters, MemberWritersMatchTheRecordForm) {
    // The initializers go by position, so swapping two of them would still compile. The different
    // values make a mix-up visible in the output, and the whole-number costs must appear with
    // ".0".
    const Usage u{10, 20, 30, 40, 18446744073709551615u, Cost{0, 0.5, 1, 2, 3.25}};
    std::string out;
    json::Writer w(out);
    w.begin_object();
    w.key("role");
    w.string("assistant");
    ASSERT_TRUE(session::write_usage_field(w, u));
    ASSERT_TRUE(session::write_stop_reason_field(w, StopReason::ToolUse));
    ASSERT_TRUE(session::write_cost_field(w, u.cost));
    w.end_object();
    EXPECT_EQ(out,
              R"({"role":"assistant","usage":{"input":10,"output":20,"cacheRead":30,"cacheWrite":40,"totalTokens":18446744073709551615,)"
              R"("cost":{"input":0.0,"output":0.5,"cacheRead":1.0,"cacheWrite":2.0,"total":3.25}},"stopReason":"toolUse",)"
              R"("cost":{"input":0.0,"output":0.5,"cacheRead":1.0,"cacheWrite":2.0,"total":3.25}})");

    // The first member of an object gets no comma.
    std::string first;
    // The new writer has its own string and has written no member yet, unlike the first one, where
    // `role` came before the tested members.
    json::Writer w2(first);
    w2.begin_object();
    ASSERT_TRUE(session::write_stop_reason_field(w2, StopReason::Aborted));
    w2.end_object();
    EXPECT_EQ(first, R"({"stopReason":"aborted"})");
}

}  // namespace
