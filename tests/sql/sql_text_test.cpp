/*
 * Checks how values become text, without a database: date, time, timestamp, base64 and UUID forms
 * first, then type names, text conversion and JSON forms of SqlValue, and last the display text of
 * errors. An array's JSON is expected to show the same date, time and UUID forms as the single
 * functions. Dates are days from 1970-01-01, and times and timestamps are microseconds.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "json/writer.hpp"
#include "error/sql_error.hpp"
#include "sql/sql_text.hpp"
#include "sql/sql_value.hpp"

namespace {

using sql::SqlValue;

TEST(SqlText, DateForms) {
    struct Case {
        std::int64_t days;
        const char* text;
    };
    // Many of the days sit on calendar edges. 789 is 730 days for 1970 and 1971, 31 for January
    // and 28 more, so 1972-02-29, and 790 is the day after. Year 0000 counts as a leap year:
    // -719528 and -719162 are 366 days apart.
    const Case cases[] = {
        {0, "1970-01-01"},        {-1, "1969-12-31"},      {59, "1970-03-01"},
        {789, "1972-02-29"},      {790, "1972-03-01"},     {10957, "2000-01-01"},
        {11016, "2000-02-29"},    {-719528, "0000-01-01"}, {2932896, "9999-12-31"},
        {-719162, "0001-01-01"},  {-141427, "1582-10-15"}, {20801, "2026-12-14"},
    };
    for (const auto& c : cases) EXPECT_EQ(sql::date_text(c.days), c.text) << c.days;
}

TEST(SqlText, TimeFormsShowMillisecondsOnlyWhenPresent) {
    EXPECT_EQ(sql::time_text(45'296'789'000), "12:34:56.789");
    EXPECT_EQ(sql::time_text(45'296'000'500), "12:34:56");
    // Parts of a millisecond are cut, not rounded: 1,999 microseconds past the second show as
    // .001.
    EXPECT_EQ(sql::time_text(45'296'001'999), "12:34:56.001");
    EXPECT_EQ(sql::time_text(0), "00:00:00");
    EXPECT_EQ(sql::time_text(86'400'000'000), "00:00:00");  // hours wrap at 24
}

TEST(SqlText, TimestampForms) {
    EXPECT_EQ(sql::timestamp_text(0), "1970-01-01T00:00:00");
    // The value is 20618 whole days plus 71792.123 seconds, which is 19 hours, 56 minutes and
    // 32.123 seconds.
    EXPECT_EQ(sql::timestamp_text(1'781'466'992'123'000), "2026-06-14T19:56:32.123");
    // Before the epoch: whole days truncated towards zero, the remainder's sign dropped.
    EXPECT_EQ(sql::timestamp_text(-1'000'000), "1970-01-01T00:00:01");
    EXPECT_EQ(sql::timestamp_text(-86'401'000'000), "1969-12-31T00:00:01");
}

TEST(SqlText, Base64AndUuid) {
    const std::uint8_t bytes[] = {'f', 'o', 'o', 'b', 'a', 'r'};
    // One byte left over gives two padding signs, two give one, and a length divisible by three
    // gives none. Empty input gives an empty string.
    EXPECT_EQ(sql::base64_encode({bytes, 0}), "");
    EXPECT_EQ(sql::base64_encode({bytes, 1}), "Zg==");
    EXPECT_EQ(sql::base64_encode({bytes, 2}), "Zm8=");
    EXPECT_EQ(sql::base64_encode({bytes, 6}), "Zm9vYmFy");
    SqlValue::UuidBytes id{0x3f, 0x2a, 0x9c, 0x1e, 0x77, 0xb0, 0x4d, 0x1e,
                           0x9a, 0x55, 0x0c, 0x1d, 0x2e, 0x3f, 0x4a, 0x5b};
    EXPECT_EQ(sql::uuid_text(id), "3f2a9c1e-77b0-4d1e-9a55-0c1d2e3f4a5b");
}

TEST(SqlValue, TypeNamesInKindOrder) {
    const std::pair<SqlValue, const char*> cases[] = {
        {SqlValue::null(), "NULL"},
        {SqlValue::boolean(true), "BOOLEAN"},
        {SqlValue::tiny_int(1), "TINYINT"},
        {SqlValue::small_int(1), "SMALLINT"},
        {SqlValue::integer(1), "INTEGER"},
        {SqlValue::big_int(1), "BIGINT"},
        {SqlValue::float_value(1), "REAL"},
        {SqlValue::double_value(1), "DOUBLE"},
        {SqlValue::decimal("1.5"), "DECIMAL"},
        {SqlValue::text("x"), "TEXT"},
        {SqlValue::bytes({1}), "BLOB"},
        {SqlValue::date(0), "DATE"},
        {SqlValue::time(0), "TIME"},
        {SqlValue::timestamp(0), "TIMESTAMP"},
        {SqlValue::timestamp_tz(0), "TIMESTAMPTZ"},
        {SqlValue::uuid({}), "UUID"},
        {SqlValue::json(nlohmann::json::object()), "JSON"},
        {SqlValue::array({}), "ARRAY"},
        {SqlValue::default_value(), "DEFAULT"},
    };
    for (const auto& [value, name] : cases) EXPECT_EQ(value.type_name(), name);
}

TEST(SqlValue, ToTextAcceptsOnlyTextKinds) {
    EXPECT_EQ(SqlValue::text("a").to_text().value(), "a");
    // A decimal keeps its text, so the trailing zero survives; an integer is not converted but
    // refused.
    EXPECT_EQ(SqlValue::decimal("1.50").to_text().value(), "1.50");
    EXPECT_EQ(SqlValue::integer(4).to_text().error().display(), "Type error: expected String, found INTEGER");
    EXPECT_EQ(SqlValue::null().to_text().error().display(), "Type error: expected String, found NULL");
}

TEST(SqlValue, JsonFormsOfAnArray) {
    auto array = SqlValue::array({SqlValue::integer(1), SqlValue::text("a"), SqlValue::bytes({0x00, 0xFF})});
    EXPECT_EQ(json::to_string(array.to_json()), R"([1,"a","AP8="])");

    // JSON has no number for NaN or infinity, so both become null, as NULL and DEFAULT do. The
    // UUID has one byte given and fifteen zeros, and the inner array is converted by the same
    // rules as the outer.
    auto mixed = SqlValue::array({
        SqlValue::float_value(std::numeric_limits<float>::quiet_NaN()),
        SqlValue::double_value(std::numeric_limits<double>::infinity()),
        SqlValue::boolean(false),
        SqlValue::date(-1),
        SqlValue::time(45'296'789'000),
        SqlValue::timestamp_tz(0),
        SqlValue::uuid({0xab}),
        SqlValue::json(nlohmann::json{{"k", 1}}),
        SqlValue::array({SqlValue::null(), SqlValue::default_value()}),
        SqlValue::float_value(1.5f),
    });
    EXPECT_EQ(json::to_string(mixed.to_json()),
              R"([null,null,false,"1969-12-31","12:34:56.789","1970-01-01T00:00:00",)"
              R"("ab000000-0000-0000-0000-000000000000",{"k":1},[null,null],1.5])");
}

TEST(SqlError, DisplayOfEveryKind) {
    using error::SqlError;
    using error::ValidationErrors;
    // The statement "BEGIN" travels with the error but is not part of its display text.
    EXPECT_EQ(SqlError::query(error::SqlQueryErrorKind::Busy, "database is locked", "BEGIN").display(),
              "Query error: database is locked");
    EXPECT_EQ(SqlError::transaction("t").display(), "Transaction error: t");
    EXPECT_EQ(SqlError::protocol("p").display(), "Protocol error: p");
    EXPECT_EQ(SqlError::pool("p").display(), "Pool error: p");
    EXPECT_EQ(SqlError::schema("s").display(), "Schema error: s");
    EXPECT_EQ(SqlError::timeout().display(), "Operation timed out");
    EXPECT_EQ(SqlError::generic("just this").display(), "just this");
    EXPECT_EQ(SqlError::validation(ValidationErrors{}).display(), "Validation error: validation passed");
    // A single failure is shown on one line; two give a list in which each entry ends in a line
    // break, the last one too.
    EXPECT_EQ(SqlError::validation(ValidationErrors{{{"name", "empty"}}}).display(),
              "Validation error: validation error on 'name': empty");
    EXPECT_EQ(SqlError::validation(ValidationErrors{{{"a", "x"}, {"b", "y"}}}).display(),
              "Validation error: validation errors:\n  - a: x\n  - b: y\n");
}

}  // namespace
