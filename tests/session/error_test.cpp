/*
 * Builds errors of each kind through their factory functions and compares the text that display()
 * gives. A wrapped JSON, SQL or file error supplies its own text, and the outer error puts its
 * prefix in front.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/file.hpp"
#include "session/error.hpp"

namespace {

TEST(Error, DisplayFormsOfEveryKind) {
    struct Case {
        Error error;
        std::string text;
    };
    // Empty parts keep their separators, so a provider error without a name reads "Provider error:
    // : m". A JSON error shows line and column only when it was built with a position. An SQL
    // error shows two prefixes, the outer one and its own.
    const Case cases[] = {
        {Error::config(""), "Configuration error: "},
        {Error::session("bad line"), "Session error: bad line"},
        {Error::session_not_found("abc"), "Session not found: abc"},
        {Error::provider("openai", "quota"), "Provider error: openai: quota"},
        {Error::provider("", "m"), "Provider error: : m"},
        {Error::auth("locked"), "Authentication error: locked"},
        {Error::tool("bash", "exit 1"), "Tool error: bash: exit 1"},
        {Error::validation("v"), "Validation error: v"},
        {Error::extension("e"), "Extension error: e"},
        {Error::json(json::Error("trailing characters", {1, 4})), "JSON error: trailing characters at line 1 column 4"},
        {Error::json(json::Error("missing field `x`")), "JSON error: missing field `x`"},
        {Error::sqlite(sql::SqlError::io("disk")), "SQLite error: I/O error: disk"},
        {Error::sqlite(sql::SqlError::timeout()), "SQLite error: Operation timed out"},
        {Error::aborted(), "Operation aborted"},
        {Error::api("503"), "API error: 503"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.error.display(), c.text);
}

TEST(Error, IoErrorShowsThePlatformMessage) {
    // A real failed read supplies the error, so the system's own message and the number 2, ENOENT,
    // are checked rather than made-up values.
    auto r = platform::read_file("/nonexistent/kivo/file");
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().is_not_found());
    EXPECT_EQ(Error::io(r.error()).display(), "IO error: No such file or directory (os error 2)");
}

TEST(SqlError, DisplayForms) {
    using sql::SqlError;
    EXPECT_EQ(SqlError::connection("refused").display(), "Connection error: refused");
    // The SQLSTATE and, further down, the column name are optional, and without them their part of
    // the text is left out along with its punctuation.
    EXPECT_EQ(SqlError::query("syntax", "42000").display(), "Query error (SQLSTATE 42000): syntax");
    EXPECT_EQ(SqlError::query("syntax").display(), "Query error: syntax");
    EXPECT_EQ(SqlError::type_mismatch("INTEGER", "TEXT", "size").display(),
              "Type error in column 'size': expected INTEGER, found TEXT");
    EXPECT_EQ(SqlError::type_mismatch("INTEGER", "NULL").display(), "Type error: expected INTEGER, found NULL");
    EXPECT_EQ(SqlError::cancelled().display(), "Operation cancelled");
    EXPECT_EQ(SqlError::serialization("x").display(), "Serialization error: x");
    EXPECT_EQ(SqlError::configuration("x").display(), "Configuration error: x");
}

}  // namespace
