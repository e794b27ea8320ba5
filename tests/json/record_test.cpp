/*
 * Reads JSON text into C++ structs, enums and variants and writes them back, comparing values,
 * error texts and positions. The types sit in an unnamed namespace; each one's layout is given by
 * a specialisation of json::Record, json::EnumNames or json::TaggedUnion, and the library reads
 * and writes through those tables. The error tests run tables of text and expected message through
 * read_error, while the position tests call to_string, which adds line and column. The
 * specialisations are written at global scope because an explicit specialisation must sit in a
 * namespace that encloses its template, so the unnamed namespace is closed and reopened around
 * them.
 */
#include <gtest/gtest.h>

#include <variant>

#include "json/record.hpp"

namespace {

// The fields cover different rules for a member: x is required, label can be null, and visible and
// note may be left out. visible starts as true, so a missing member that was wrongly zeroed would
// show up as false.
struct Point {
    std::uint32_t x = 0;
    std::optional<std::string> label;
    bool visible = true;
    std::string note;
    // Compares all four members, so one EXPECT_EQ on a whole Point also covers the fields that the
    // text did not mention.
    bool operator==(const Point&) const = default;
};

// The enumerator order is tied to the order of names in EnumNames<Shade>. Reordering one without
// the other would swap the JSON spellings.
enum class Shade { Light, Dark };

struct Circle {
    double radius = 0;
    bool operator==(const Circle&) const = default;
};
struct Square {
    std::uint64_t side = 0;
    Shade shade = Shade::Light;
    bool operator==(const Square&) const = default;
};
using Shape = std::variant<Circle, Square>;

// The record list below leaves out forgotten and carries no mark for it, which is the case
// lists_every_member has to report as false.
struct TwoMembers {
    int listed = 0;
    int forgotten = 0;
};
// The same shape as TwoMembers, also with one member unlisted, but its record sets
// lists_some_members. The pair therefore differs in nothing but the mark.
struct TwoMembersOnPurpose {
    int listed = 0;
    int kept_elsewhere = 0;
};

}  // namespace

template <>
struct json::Record<TwoMembers> {
    static constexpr std::string_view name = "TwoMembers";
    static constexpr auto fields = std::make_tuple(json::field("listed", &TwoMembers::listed));
};
template <>
struct json::Record<TwoMembersOnPurpose> {
    static constexpr std::string_view name = "TwoMembersOnPurpose";
    // Turns the completeness check into a pass although kept_elsewhere is not in the list.
    static constexpr bool lists_some_members = true;
    static constexpr auto fields = std::make_tuple(json::field("listed", &TwoMembersOnPurpose::listed));
};

template <>
struct json::Record<Point> {
    static constexpr std::string_view name = "Point";
    // The tuple order is both the order of the written members and the order of elements in the
    // array form, so [1,null,true,"n"] fills x, label, visible, note. The alias is accepted on
    // reading but x is the name written, and giving both "x" and "X" counts as a duplicate of `x`.
    // A defaulted field that is missing keeps its member initializer.
    static constexpr auto fields = std::make_tuple(json::field("x", &Point::x).alias("X"),
                                                   json::field("label", &Point::label),
                                                   json::field("visible", &Point::visible).defaulted(),
                                                   json::field("note", &Point::note).defaulted());
};
template <>
struct json::Record<Circle> {
    static constexpr std::string_view name = "Circle";
    static constexpr auto fields = std::make_tuple(json::field("radius", &Circle::radius));
};
template <>
struct json::Record<Square> {
    static constexpr std::string_view name = "Square";
    static constexpr auto fields =
        std::make_tuple(json::field("side", &Square::side), json::field("shade", &Square::shade).defaulted());
};
template <>
struct json::EnumNames<Shade> {
    // Names are matched by position: "light" at 0 is Shade::Light and "dark" at 1 is Shade::Dark.
    static constexpr std::array<std::string_view, 2> names{"light", "dark"};
};
template <>
struct json::TaggedUnion<Shape> {
    static constexpr std::string_view name = "Shape";
    // The member that names the variant. Neither Circle nor Square has a field of this name, as it
    // belongs to the union and is written ahead of the struct's own fields.
    static constexpr std::string_view tag = "kind";
    // Must follow the order of alternatives in Shape: index 0 is Circle, index 1 is Square.
    static constexpr std::array<std::string_view, 2> variants{"circle", "square"};
    // Lets the tag be a number as well as a name, so "kind":0 selects Circle. With two variants, 2
    // is the first index that is refused.
    static constexpr bool index_allowed = true;
};

namespace {

// Gives the bare message, without line and column, so the tables below stay independent of the
// layout of their texts. A successful read becomes "ok", which lets a table hold accepted texts
// next to refused ones.
template <class T>
std::string read_error(std::string_view text) {
    auto r = json::from_json_str<T>(text);
    if (r) return "ok";
    return r.error().message();
}

TEST(JsonRecord, ReadsObjectsInAnyOrderAndWritesDeclaredOrder) {
    // One text covers four rules: the unknown member is skipped with everything nested in it, "X"
    // reaches x through its alias, null leaves label unset, and the absent visible stays true. The
    // members also come in another order than the record lists them.
    auto p = json::from_json_str<Point>(R"({"note":"n","unknown":{"deep":[1]},"X":7,"label":null})");
    ASSERT_TRUE(p) << p.error().to_string();
    EXPECT_EQ(*p, (Point{7, std::nullopt, true, "n"}));
    // The unset label is left out of the output, while visible is written even though it holds its
    // default. The order is now that of the record and the alias has become x.
    EXPECT_EQ(json::to_json_string(*p), R"({"x":7,"visible":true,"note":"n"})");
    EXPECT_EQ(json::to_json_string(Point{1, "a", false, ""}), R"({"x":1,"label":"a","visible":false,"note":""})");
}

TEST(JsonRecord, ErrorVocabulary) {
    struct Case {
        std::string text;
        std::string error;
    };
    // Duplicates are counted by presence, not by value, so a label that was null the first time
    // still makes the second one an error. 4294967296 is 2^32, one more than a u32 holds, and 12.0
    // is refused for its floating form although it is a whole number. The array form needs all
    // four elements: a shorter one reports its own length, a longer one reports that fewer were
    // expected.
    const Case cases[] = {
        {R"({})", "missing field `x`"},
        {R"({"x":1,"X":2})", "duplicate field `x`"},
        {R"({"label":null,"label":"a","x":1})", "duplicate field `label`"},
        {R"({"x":"5"})", "invalid type: string \"5\", expected u32"},
        {R"({"x":-1})", "invalid value: integer `-1`, expected u32"},
        {R"({"x":4294967296})", "invalid value: integer `4294967296`, expected u32"},
        {R"({"x":12.0})", "invalid type: floating point `12.0`, expected u32"},
        {R"({"x":1,"label":5})", "invalid type: integer `5`, expected a string"},
        {R"({"x":1,"visible":null})", "invalid type: null, expected a boolean"},
        {R"(5)", "invalid type: integer `5`, expected struct Point"},
        {R"("p")", "invalid type: string \"p\", expected struct Point"},
        {R"([])", "invalid length 0, expected struct Point with 4 elements"},
        {R"([1])", "invalid length 1, expected struct Point with 4 elements"},
        {R"([1,null,true,"n","extra"])", "invalid length 5, expected fewer elements in array"},
        {R"([1,null,true,"n"])", "ok"},
        {R"({"x":1} {})", "trailing characters"},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the streamed text
    // tells which row it was.
    for (const auto& c : cases) EXPECT_EQ(read_error<Point>(c.text), c.error) << c.text;
}

TEST(JsonRecord, ErrorsCarryThePositionAfterTheOffendingValue) {
    // On the second line, two spaces, "x", the colon and a space take columns 1 to 7, so "bad"
    // with its quotes fills columns 8 to 12. The reported column 12 is its closing quote.
    auto r = json::from_json_str<Point>("{\n  \"x\": \"bad\"\n}");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().to_string(), "invalid type: string \"bad\", expected u32 at line 2 column 12");
    auto missing = json::from_json_str<Point>("{\n}");
    EXPECT_EQ(missing.error().to_string(), "missing field `x` at line 2 column 1");
}

TEST(JsonRecord, TaggedUnionsFindTheTagAnywhere) {
    // The tag comes after side, so the reader has to find it before it knows which struct the
    // earlier member belongs to.
    auto s = json::from_json_str<Shape>(R"({"side":3,"kind":"square","shade":"dark"})");
    ASSERT_TRUE(s) << s.error().to_string();
    EXPECT_EQ(*s, Shape(Square{3, Shade::Dark}));
    // Writing puts the tag first, wherever it stood in the text that was read.
    EXPECT_EQ(json::to_json_string(*s), R"({"kind":"square","side":3,"shade":"dark"})");

    auto by_index = json::from_json_str<Shape>(R"({"kind":0,"radius":1.5})");
    ASSERT_TRUE(by_index);
    EXPECT_EQ(*by_index, Shape(Circle{1.5}));

    // In the array form the first element is the tag and the rest are the fields of the chosen
    // struct in record order: 4 goes to side, the next to shade. The enum is given here in its
    // second form, a map with one key whose value is null.
    auto as_array = json::from_json_str<Shape>(R"(["square", 4, {"light": null}])");
    ASSERT_TRUE(as_array) << as_array.error().to_string();
    EXPECT_EQ(*as_array, Shape(Square{4, Shade::Light}));
}

TEST(JsonRecord, TaggedUnionErrors) {
    struct Case {
        std::string text;
        std::string error;
    };
    // The rows cover the tag first and then the enum inside Square. A number is accepted as a tag
    // but not as a shade, so 3 fails there by type instead of by range. The map form of an enum
    // needs exactly one key, which {} lacks, and null as its value, which 1 is not.
    const Case cases[] = {
        {R"({"radius":1})", "missing field `kind`"},
        {R"([])", "missing field `kind`"},
        {R"({"kind":"oval"})", "unknown variant `oval`, expected one of `circle`, `square`"},
        {R"({"kind":2})", "invalid value: integer `2`, expected variant index 0 <= i < 2"},
        {R"({"kind":true})", "invalid type: boolean `true`, expected variant identifier"},
        {R"({"kind":"circle","kind":"circle","radius":1})", "duplicate field `kind`"},
        // The first tag's value is checked before a second tag is met.
        {R"({"kind":"oval","kind":"circle","radius":1})", "unknown variant `oval`, expected one of `circle`, `square`"},
        {R"({"kind":null,"kind":"circle"})", "invalid type: null, expected variant identifier"},
        {R"({"kind":"circle"})", "missing field `radius`"},
        {R"(null)", "invalid type: null, expected internally tagged enum Shape"},
        {R"({"kind":"square","side":1,"shade":"dim"})", "unknown variant `dim`, expected one of `light`, `dark`"},
        {R"({"kind":"square","side":1,"shade":3})", "invalid type: integer `3`, expected string or map"},
        {R"({"kind":"square","side":1,"shade":{"dark":1}})", "invalid type: integer `1`, expected unit variant"},
        {R"({"kind":"square","side":1,"shade":{}})", "invalid value: map, expected map with a single key"},
    };
    for (const auto& c : cases) EXPECT_EQ(read_error<Shape>(c.text), c.error) << c.text;
    // The whole union's end is the position of every failure inside it.
    auto r = json::from_json_str<Shape>(R"({"kind":"circle","radius":"x"}  )");
    // The value "x" ends at column 29 and the closing brace is column 30, so the brace is what is
    // reported. The two trailing spaces do not count. This differs from a plain record, where the
    // position is the end of the bad value itself.
    EXPECT_EQ(r.error().to_string(), "invalid type: string \"x\", expected f64 at line 1 column 30");
}

TEST(JsonRecord, UntaggedTakesTheFirstReaderThatFits) {
    using Value = std::variant<std::uint64_t, std::string>;
    // The document stays in scope while the readers run, and the returned Value owns its string,
    // so nothing handed back depends on the document. A parse failure is passed on unchanged,
    // before a reader is tried.
    auto read = [](std::string_view text) -> std::expected<Value, json::Error> {
        json::Document doc;
        auto root = doc.parse(text);
        if (!root) return std::unexpected(root.error());
        // The readers are tried in the order given. 5 fits the first one; "s" fails as a number
        // and is taken by the second; [1] fails both, and their separate errors give way to a
        // single message that carries the name passed here.
        return json::read_untagged<Value>(
            *root, "Value",
            [](json::ValueRef v) -> std::expected<Value, json::Error> {
                auto r = json::Codec<std::uint64_t>::read(v);
                if (!r) return std::unexpected(r.error());
                return Value(*r);
            },
            [](json::ValueRef v) -> std::expected<Value, json::Error> {
                auto r = json::Codec<std::string>::read(v);
                if (!r) return std::unexpected(r.error());
                return Value(*r);
            });
    };
    EXPECT_EQ(*read("5"), Value(std::uint64_t{5}));
    EXPECT_EQ(*read("\"s\""), Value(std::string("s")));
    EXPECT_EQ(read("[1]").error().message(), "data did not match any variant of untagged enum Value");
}

}  // namespace

namespace {

// A second record with an optional, so that both ways of writing an unset one can be compared. Its
// members are in the same order as its field list, and Nullable{"a", 1} relies on that declaration
// order.
struct Nullable {
    std::optional<std::string> label;
    std::uint32_t x = 0;
};

}  // namespace

template <>
struct json::Record<Nullable> {
    static constexpr std::string_view name = "Nullable";
    // Writes an unset optional as null. Without this setting the member is left out, as it is for
    // Point.
    static constexpr bool write_null_optionals = true;
    static constexpr auto fields =
        std::make_tuple(json::field("label", &Nullable::label), json::field("x", &Nullable::x));
};

namespace {

TEST(JsonRecord, RecordsMayWriteUnsetOptionalsAsNull) {
    EXPECT_EQ(json::to_json_string(Nullable{}), R"({"label":null,"x":0})");
    EXPECT_EQ(json::to_json_string(Nullable{"a", 1}), R"({"label":"a","x":1})");
    // Point has no such setting, so its unset label disappears while its other three members are
    // written.
    EXPECT_EQ(json::to_json_string(Point{}), R"({"x":0,"visible":true,"note":""})");
}

}  // namespace

// Reading or writing TwoMembers would not compile: its list leaves out a member.
TEST(RecordMembers, AListThatLeavesOutAMemberIsCaughtUnlessMarked) {
    EXPECT_TRUE(json::detail::lists_every_member<Point>());
    // The check gives a plain value here, so an incomplete list can be tested at run time without
    // the compile error that reading or writing would cause.
    EXPECT_FALSE(json::detail::lists_every_member<TwoMembers>());
    EXPECT_TRUE(json::detail::lists_every_member<TwoMembersOnPurpose>());
}
