/*
 * Checks the text the JSON writer produces for numbers, strings and containers, and how it
 * delivers that text. Output goes either to a string or to a Sink; the sink classes here collect
 * the bytes or refuse them. The writing calls are made without checking a result, so a sink's
 * failure is read from finish or status at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "json/number_format.hpp"
#include "json/tree.hpp"
#include "json/writer.hpp"

namespace {

TEST(JsonWriter, DoublesUseTheShortestRoundTripForm) {
    struct Case {
        double value;
        const char* text;
    };
    // Plain notation covers 1e15 and 0.00001, while 1e16 and 0.000001 switch to an exponent. Whole
    // numbers in plain form get ".0", which keeps them floating point in the text, and negative
    // zero keeps its sign. JSON has no spelling for NaN or infinity, so both become null.
    const Case cases[] = {
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {1.0, "1.0"},
        {12.5, "12.5"},
        {0.1, "0.1"},
        {1e15, "1000000000000000.0"},
        {1e16, "1e16"},
        {1.5e17, "1.5e17"},
        {0.0001, "0.0001"},
        {0.00001, "0.00001"},
        {0.000001, "1e-6"},
        {1.25e-7, "1.25e-7"},
        {123456.789, "123456.789"},
        {-2.5, "-2.5"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e308"},
        {5e-324, "5e-324"},
        {std::nan(""), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
    };
    for (const auto& c : cases) EXPECT_EQ(json::format_double(c.value), c.text);
}

TEST(JsonWriter, WritesIntegersStringsAndEscapes) {
    std::string out;
    json::Writer w(out);
    w.begin_array();
    w.u64(18446744073709551615ull);
    w.i64(INT64_MIN);
    w.u64(0);
    w.string("q\" b\\ \n\r\t\b\f \x01\x1f \x7f é中/");
    w.boolean(false);
    w.null();
    w.end_array();
    EXPECT_EQ(out,
              "[18446744073709551615,-9223372036854775808,0,"
              "\"q\\\" b\\\\ \\n\\r\\t\\b\\f \\u0001\\u001f \x7f é中/\",false,null]");
}

TEST(JsonWriter, PrettyFormIndentsByTwoAndKeepsEmptyContainersShort) {
    // The keys are given as b, a, d and come out as a, b, d, so the expected texts also fix the
    // sorted order of the tree.
    auto tree = json::parse_tree(R"({"b":[1,{"c":{}}],"a":[],"d":{"e":"f"}})");
    ASSERT_TRUE(tree);
    EXPECT_EQ(json::to_string(*tree, json::Style::Pretty),
              "{\n"
              "  \"a\": [],\n"
              "  \"b\": [\n"
              "    1,\n"
              "    {\n"
              "      \"c\": {}\n"
              "    }\n"
              "  ],\n"
              "  \"d\": {\n"
              "    \"e\": \"f\"\n"
              "  }\n"
              "}");
    EXPECT_EQ(json::to_string(*tree), R"({"a":[],"b":[1,{"c":{}}],"d":{"e":"f"}})");
}

class CollectingSink : public json::Sink {
public:
    std::expected<void, std::string> write(std::string_view bytes) override {
        // Counted before the failure check, so refused writes are included.
        ++writes;
        if (fail) return std::unexpected(std::string("disk full"));
        data.append(bytes);
        return {};
    }
    std::string data;
    int writes = 0;
    bool fail = false;
};

TEST(JsonWriter, SinkReceivesTheSameBytesAsABuffer) {
    // One function drives both writers, so a difference in the result can come only from where the
    // output goes.
    auto emit = [](json::Writer& w) {
        w.begin_array();
        // Enough objects to make the output large, so that the sink gets it in several pieces.
        for (int i = 0; i < 20000; ++i) {
            w.begin_object();
            w.key("i");
            w.i64(i);
            w.key("s");
            w.string("text with \"quotes\" and 中文");
            w.end_object();
        }
        w.end_array();
    };
    std::string buffer;
    json::Writer to_buffer(buffer);
    emit(to_buffer);

    CollectingSink sink;
    json::Writer to_sink(sink);
    emit(to_sink);
    ASSERT_TRUE(to_sink.finish());
    // More than one write shows that the output was not held back and delivered as a single block.
    EXPECT_GT(sink.writes, 1);
    EXPECT_EQ(sink.data, buffer);
}

TEST(JsonWriter, SinkFailureIsReportedAtFinish) {
    CollectingSink sink;
    sink.fail = true;
    json::Writer w(sink);
    // The failure cannot be seen at this call; the writer has to remember it until finish.
    w.string("x");
    auto r = w.finish();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "disk full");
}

class SilentFailureSink : public json::Sink {
public:
    // Fails with an empty text, so a writer that recognised failure by a non-empty message would
    // miss it.
    std::expected<void, std::string> write(std::string_view) override { return std::unexpected(std::string()); }
};

TEST(JsonWriter, SinkFailureWithoutATextIsStillAFailure) {
    SilentFailureSink sink;
    json::Writer w(sink);
    w.string("x");
    EXPECT_FALSE(w.finish());
    // The failure also remains visible through status after finish has reported it.
    EXPECT_FALSE(w.status());
}

}  // namespace
