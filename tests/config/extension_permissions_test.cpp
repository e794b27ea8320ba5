/*
 * Checks the permissions file at two levels. PermissionsFile::deserialize turns text into a
 * version and a list of decisions for each extension, or gives an error;
 * load_extension_permissions adds reading the file and checking the version. The loader returns no
 * error object: when it cannot use a file it gives empty decisions and a message, and a missing
 * file gives empty decisions with no message. The loader test rewrites a single path step by step,
 * so the order of its steps matters.
 */
#include <gtest/gtest.h>

#include "config/extension_permissions.hpp"
#include "support/temp_dir.hpp"

using namespace config;

namespace {

// The marker "<ok>" lets accepted inputs share the table with rejected ones. The text compared is
// message(), which holds no line and column.
std::string error_of(std::string_view text) {
    auto r = PermissionsFile::deserialize(text);
    return r ? std::string("<ok>") : r.error().message();
}

TEST(ExtensionPermissions, ReadsDecisionsGroupedByExtension) {
    // Whitespace around the document is allowed, and the unknown keys "comment" and "note" are
    // skipped. The text names b.ext first, but the map is ordered by extension id.
    auto r = PermissionsFile::deserialize(R"( {"comment":"x","version":1,"decisions":{
        "b.ext":[{"capability":"net","allow":true,"decided_at":"2024-01-01","expires_at":null,"note":5}],
        "a.ext":[{"capability":"fs","allow":false,"decided_at":"t","expires_at":"u","version_range":">=1"}],
        "b.ext":[{"capability":"exec","allow":false,"decided_at":"t2"}]}} )" "\n");
    ASSERT_TRUE(r) << r.error().to_string();
    EXPECT_EQ(r->version, 1u);
    ASSERT_EQ(r->decisions.size(), 2u);
    EXPECT_EQ(r->decisions.begin()->first, "a.ext");
    // An expires_at of null and an absent one both read as unset; a.ext covers the case where the
    // two optional fields have values.
    EXPECT_EQ(r->decisions["a.ext"],
              (std::vector<PersistedDecision>{{"fs", false, "t", "u", ">=1"}}));
    // The later list of b.ext replaced the earlier one entirely.
    EXPECT_EQ(r->decisions["b.ext"], (std::vector<PersistedDecision>{{"exec", false, "t2", {}, {}}}));
}

TEST(ExtensionPermissions, ReaderErrors) {
    struct Case {
        std::string_view text;
        std::string message;
    };
    // Required fields are checked in a fixed order, so {} reports version and not decisions, and a
    // decision with just decided_at reports capability. Version 2 passes here because the reader
    // checks only that the number fits in 32 bits. A known field given twice is an error, whereas
    // a repeated extension id replaces the earlier list. Arrays are not accepted in place of
    // objects.
    const Case cases[] = {
        {R"({"version":1,"decisions":{}})", "<ok>"},
        {R"({"version":2,"decisions":{}})", "<ok>"},
        {R"({"version":1})", "missing field `decisions`"},
        {R"({})", "missing field `version`"},
        {R"({"decisions":{}})", "missing field `version`"},
        {R"({"version":1,"version":1,"decisions":{}})", "duplicate field `version`"},
        {R"({"version":null,"decisions":{}})", "invalid type: null, expected u32"},
        {R"({"version":-1,"decisions":{}})", "invalid value: integer `-1`, expected u32"},
        {R"({"version":1.5,"decisions":{}})", "invalid type: floating point `1.5`, expected u32"},
        {R"({"version":4294967296,"decisions":{}})", "invalid value: integer `4294967296`, expected u32"},
        {R"({"version":4294967295,"decisions":{}})", "<ok>"},
        {R"([1,{}])", "invalid type: sequence, expected struct PermissionsFile"},
        {R"("x")", "invalid type: string \"x\", expected struct PermissionsFile"},
        {R"({"version":1,"decisions":[]})", "invalid type: sequence, expected a map"},
        {R"({"version":1,"decisions":{"e":null}})", "invalid type: null, expected a sequence"},
        {R"({"version":1,"decisions":{"e":{"capability":"c","allow":true,"decided_at":"t"}}})",
         "invalid type: map, expected a sequence"},
        {R"({"version":1,"decisions":{"e":[["c",true,"t"]]}})",
         "invalid type: sequence, expected struct PersistedDecision"},
        {R"({"version":1,"decisions":{"e":[{"decided_at":"t"}]}})", "missing field `capability`"},
        {R"({"version":1,"decisions":{"e":[{"capability":"c","decided_at":"t"}]}})", "missing field `allow`"},
        {R"({"version":1,"decisions":{"e":[{"capability":"c","allow":true}]}})", "missing field `decided_at`"},
        {R"({"version":1,"decisions":{"e":[{"capability":"c","allow":null,"decided_at":"t"}]}})",
         "invalid type: null, expected a boolean"},
        {R"({"version":1,"decisions":{"e":[{"capability":"c","capability":"d","allow":true,"decided_at":"t"}]}})",
         "duplicate field `capability`"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of(c.text), c.message) << c.text;
    // Blank text is an error here, whereas the settings loader takes it as an empty configuration.
    // Only the failure is checked, not its wording.
    EXPECT_FALSE(PermissionsFile::deserialize(" \n\t"));
    // The object before the "x" is complete, so this shows that the reader goes on to check what
    // follows the document.
    EXPECT_FALSE(PermissionsFile::deserialize(R"({"version":1,"decisions":{}} x)"));
}

TEST(ExtensionPermissions, LoaderMessages) {
    test_support::TempDir dir;
    // Has to be set before the path is asked for, because the path is derived from this variable.
    test_support::ScopedEnv agent("KIVO_CODING_AGENT_DIR", dir.path().string());
    const auto path = extension_permissions_path();
    EXPECT_EQ(path, dir / "extension-permissions.json");

    // No file means that no decision was stored yet, so the caller gets nothing to report.
    auto missing = load_extension_permissions(path);
    EXPECT_TRUE(missing.decisions.empty());
    EXPECT_FALSE(missing.message);

    // The content is well formed and holds a decision, yet nothing of it is returned: the version
    // check discards the whole file.
    test_support::write_file(path, R"({"version":2,"decisions":{"e":[{"capability":"c","allow":true,"decided_at":"t"}]}})");
    auto unsupported = load_extension_permissions(path);
    EXPECT_TRUE(unsupported.decisions.empty());
    EXPECT_EQ(unsupported.message,
              "Unsupported permissions file schema version 2 in " + path.string() + " (expected 1)");

    test_support::write_file(path, R"({"version":1})");
    auto broken = load_extension_permissions(path);
    EXPECT_TRUE(broken.decisions.empty());
    // The loader's text includes the position. The input has 13 characters, and the absence of
    // decisions is noticed at the closing brace, the 13th.
    EXPECT_EQ(broken.message, "Failed to parse permissions file " + path.string() +
                                  ": missing field `decisions` at line 1 column 13");

    // The file has to go first, since a directory cannot be created under a name that a file
    // holds.
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    auto unreadable = load_extension_permissions(path);
    ASSERT_TRUE(unreadable.message);
    // What follows the prefix is left unchecked, as it may depend on the system.
    EXPECT_EQ(unreadable.message->rfind("Failed to read permissions file " + path.string() + ": ", 0), 0u);

    // Removes the empty directory so that a file can be written at the same path again.
    std::filesystem::remove(path);
    // The bad byte sits inside a key, but the failure is reported as one of reading, not of
    // parsing.
    test_support::write_file(path, "{\"version\":1,\"decisions\":{\"\xff\":[]}}");
    auto not_utf8 = load_extension_permissions(path);
    EXPECT_TRUE(not_utf8.decisions.empty());
    EXPECT_EQ(not_utf8.message,
              "Failed to read permissions file " + path.string() + ": stream did not contain valid UTF-8");

    // The same decision as in the version 2 step, now under version 1. The size counts extensions,
    // not decisions.
    test_support::write_file(path, R"({"version":1,"decisions":{"e":[{"capability":"c","allow":true,"decided_at":"t"}]}})");
    auto fine = load_extension_permissions(path);
    EXPECT_FALSE(fine.message);
    EXPECT_EQ(fine.decisions.size(), 1u);
}

}  // namespace
