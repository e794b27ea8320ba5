/*
 * Exercises less common paths of the JSON layer: a record read from an object or an array, a parse
 * that stops after the first value, what can be recovered from a failed parse, and a writer whose
 * sink fails. Pair and its Record specialization serve the record tests, and FailingSink the
 * writer test.
 */
#include <gtest/gtest.h>

#include "json/record.hpp"

namespace {

struct Pair {
    std::string name;
    bool flag = false;
    bool operator==(const Pair&) const = default;
};

class FailingSink : public json::Sink {
public:
    std::expected<void, std::string> write(std::string_view) override { return std::unexpected("disk full"); }
};

}  // namespace

// The specialization has to be declared outside the unnamed namespace and before the first read of
// a Pair, which is why that namespace is closed and opened again.
template <>
struct json::Record<Pair> {
    static constexpr std::string_view name = "Pair";
    static constexpr bool buffered = true;
    // The order here is also the order of the elements when a Pair is read from an array.
    static constexpr auto fields =
        std::make_tuple(json::field("name", &Pair::name), json::field("flag", &Pair::flag).defaulted_in_object());
};

namespace {

std::string read_error(std::string_view text) {
    auto r = json::from_json_str<Pair>(text);
    return r ? "ok" : r.error().message();
}

TEST(JsonRecordExtensions, DefaultedInObjectOnlyAndBufferedLengths) {
    EXPECT_EQ(json::from_json_str<Pair>(R"({"name":"a"})"), (Pair{"a", false}));
    EXPECT_EQ(json::from_json_str<Pair>(R"(["a",true])"), (Pair{"a", true}));
    // A missing flag is filled in for an object but not for an array, where the length must be
    // exactly 2.
    EXPECT_EQ(read_error(R"(["a"])"), "invalid length 1, expected struct Pair with 2 elements");
    EXPECT_EQ(read_error(R"(["a",true,1])"), "invalid length 3, expected 2 elements in sequence");
}

TEST(JsonDocument, PrefixParseLeavesTrailingTextToTheCaller) {
    json::Document doc;
    ASSERT_TRUE(doc.parse_prefix("{\"a\":1} \r\n"));
    EXPECT_FALSE(doc.trailing_error());
    ASSERT_TRUE(doc.parse_prefix("{\"a\":1} x"));
    ASSERT_TRUE(doc.trailing_error());
    // The object takes bytes 1 to 7 and the space byte 8, so the stray letter is at column 9.
    EXPECT_EQ(doc.trailing_error()->to_string(), "trailing characters at line 1 column 9");
}

TEST(JsonDocument, CompleteRootMembersAfterAFailedParse) {
    json::Document doc;
    // The colon after "c" breaks the list while "b" is still open, so "a" is whole and "b" is
    // listed as incomplete.
    ASSERT_FALSE(doc.parse(R"({"a":1,"b":[2,"c":tru)"));
    const auto members = doc.complete_root_members();
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].key, "a");
    EXPECT_TRUE(members[0].value_complete);
    EXPECT_EQ(members[0].value.as_u64(), 1u);
    EXPECT_EQ(members[1].key, "b");
    EXPECT_FALSE(members[1].value_complete);
}

TEST(JsonWriter, StatusReportsTheFirstSinkFailureOnceFlushed) {
    FailingSink sink;
    json::Writer w(sink);
    w.string(std::string(70 * 1024, 'x'));
    EXPECT_FALSE(w.status());
    // Asking again still gives the sink's own message, so the failure is not used up by the first
    // call.
    EXPECT_EQ(w.status().error().message(), "disk full");
    std::string buffer;
    json::Writer ok(buffer);
    ok.string("y");
    EXPECT_TRUE(ok.status());
}

}  // namespace
