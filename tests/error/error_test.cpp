/*
 * Pins the exact text of errors as users see it, along with the facts that code may ask of an
 * error without reading that text. General errors are built through their factories and compared
 * with display(), including those that wrap a JSON, SQL or platform error and add their own prefix
 * to its text. I/O errors come from a real failed read and from standard error codes, and SQL
 * errors are also checked unwrapped.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/file.hpp"
#include "error/error.hpp"

namespace {

TEST(Error, DisplayFormsOfEveryKind) {
    struct Case {
        error::Error error;
        std::string text;
    };
    // Empty parts are kept, not dropped: an empty message leaves the prefix with its trailing
    // space, and an empty provider leaves two colons in a row. A JSON error ends with its position
    // only when one was given, and an SQL error keeps its own prefix after the outer one.
    const Case cases[] = {
        {error::Error::config(""), "Configuration error: "},
        {error::Error::session("bad line"), "Session error: bad line"},
        {error::Error::session_not_found("abc"), "Session not found: abc"},
        {error::Error::provider("openai", "quota"), "Provider error: openai: quota"},
        {error::Error::provider("", "m"), "Provider error: : m"},
        {error::Error::auth("locked"), "Authentication error: locked"},
        {error::Error::tool("bash", "exit 1"), "Tool error: bash: exit 1"},
        {error::Error::validation("v"), "Validation error: v"},
        {error::Error::extension("e"), "Extension error: e"},
        {error::Error::json(error::JsonError("trailing characters", {1, 4})), "JSON error: trailing characters at line 1 column 4"},
        {error::Error::json(error::JsonError("missing field `x`")), "JSON error: missing field `x`"},
        {error::Error::sqlite(error::SqlError::io("disk")), "SQLite error: I/O error: disk"},
        {error::Error::sqlite(error::SqlError::timeout()), "SQLite error: Operation timed out"},
        {error::Error::aborted(), "Operation aborted"},
        {error::Error::api("503"), "API error: 503"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.error.display(), c.text);
}

TEST(Error, IoErrorShowsThePlatformMessage) {
    // The folders on the way are missing too, which gives a different code from a missing file on
    // Windows but the same one on POSIX systems.
    auto r = platform::read_file("/nonexistent/kivo/file");
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().is_not_found());
#ifdef _WIN32
    // A missing folder on the way is ERROR_PATH_NOT_FOUND, in the system's own (localized) words.
    EXPECT_EQ(r.error().code(), 3);
    // The expected text is built from the code because the system's wording depends on its
    // language.
    EXPECT_EQ(error::Error::io(r.error()).display(), "IO error: " + platform::io_error_from_code(3).message());
    EXPECT_TRUE(r.error().message().ends_with(" (os error 3)")) << r.error().message();
#else
    EXPECT_EQ(error::Error::io(r.error()).display(), "IO error: No such file or directory (os error 2)");
#endif
}

TEST(Error, DamagedDataIsAMarkNotAKindOrAText) {
    // The same message is built both ways: kind and text agree with an ordinary session error, so
    // only is_damaged_data() can tell them apart.
    const auto damaged = error::Error::damaged_session("checksum mismatch at entry_seq=1");
    EXPECT_TRUE(damaged.is_damaged_data());
    EXPECT_EQ(damaged.kind(), error::Error::Kind::Session);
    EXPECT_EQ(damaged.display(), "Session error: checksum mismatch at entry_seq=1");
    EXPECT_FALSE(error::Error::session("checksum mismatch at entry_seq=1").is_damaged_data());
}

TEST(Error, FromErrorCodeKeepsThePathApartFromTheMessage) {
    const auto e = error::from_error_code(std::make_error_code(std::errc::no_such_file_or_directory), "/x/y");
    // Stops the test for another kind, since io_error() is dereferenced right after.
    ASSERT_EQ(e.kind(), error::Error::Kind::Io);
    EXPECT_TRUE(e.io_error()->is_not_found());
    EXPECT_EQ(e.io_error()->path(), "/x/y");
    EXPECT_EQ(e.display(), "IO error: No such file or directory (os error 2)");
    const auto denied = error::from_error_code(std::make_error_code(std::errc::permission_denied), "/x");
    EXPECT_FALSE(denied.io_error()->is_not_found());
    // The portable condition arrives as the platform's errno value, and only the missing file
    // counts as not found.
    EXPECT_EQ(denied.io_error()->code(), EACCES);
}

TEST(SqlError, DisplayForms) {
    using error::SqlError;
    EXPECT_EQ(SqlError::connection("refused").display(), "Connection error: refused");
    // The SQLSTATE is optional and its brackets vanish with it. The column name in a type error
    // works the same way: it is the third argument, after the expected and the found type.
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
