/*
 * Exercises saving a settings patch as one sequence: read the existing file, merge the patch,
 * write a temporary file and rename it over the old one. The fixture gives each test its own
 * directory and short helpers for the global scope. Failing cases check the error and then that
 * the old bytes and the directory listing are unchanged, so neither a partial write nor a leftover
 * temporary file goes unnoticed. Two tests at the end call merge_json_patch directly, without any
 * file.
 */
#include "config/settings_patch.hpp"

#include <thread>

#include <gtest/gtest.h>

#include "config/json_tree.hpp"
#include "json/tree.hpp"
#include "support/temp_dir.hpp"

namespace {

using config::SettingsScope;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

using config_test::tree;

// Sorted because directory_iterator gives no fixed order. Listing the names is how tests detect a
// leftover temporary file. The directory must exist, or the iterator throws.
std::vector<std::string> names_in(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Neither agent_ nor file_ exists at the start. A test that needs an old file creates the
// directory first, and the others leave that to the call under test.
class SettingsPatch : public ::testing::Test {
protected:
    // The default seam injects no failure. The work directory is passed but never created, as the
    // global scope writes under agent_.
    error::Result<std::filesystem::path> persist(std::string_view patch, const platform::AtomicSeam& seam = {}) {
        return config::persist_settings_patch(SettingsScope::Global, agent_, dir_ / "work", tree(patch), seam);
    }
    // Writes `before`, applies `patch` and returns the file's bytes.
    std::string patched(std::string_view before, std::string_view patch) {
        write_file(file_, before);
        auto r = persist(patch);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this helper has to
        // return a string.
        EXPECT_TRUE(r) << (r ? "" : r.error().display());
        return read_file(file_);
    }

    // Declaration order matters: agent_ is initialised from dir_ and file_ from agent_, and
    // members are initialised in the order they are declared.
    TempDir dir_;
    std::filesystem::path agent_ = dir_ / "agent";
    std::filesystem::path file_ = agent_ / "settings.json";
};

// Three missing directory levels must be created by the call, while the directory for the other
// scope stays absent.
TEST_F(SettingsPatch, CreatesTheDirectoryChainAndFile) {
    const auto agent = dir_ / "a" / "b" / "agent";
    auto r = config::persist_settings_patch(SettingsScope::Global, agent, dir_ / "unused", tree(R"({"theme":"dark"})"));
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(*r, agent / "settings.json");
    EXPECT_EQ(read_file(*r), "{\n  \"theme\": \"dark\"\n}\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "unused"));
}

// The mirror case: only the work directory exists beforehand, so the call must create .kivo itself
// and leave the agent path alone.
TEST_F(SettingsPatch, ProjectScopeWritesUnderDotKivo) {
    const auto work = dir_ / "work";
    std::filesystem::create_directories(work);
    auto r = config::persist_settings_patch(SettingsScope::Project, dir_ / "unused", work, tree(R"({"x":1})"));
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(*r, work / ".kivo" / "settings.json");
    EXPECT_EQ(read_file(*r), "{\n  \"x\": 1\n}\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "unused"));
}

// Fixes the layout down to the byte: two-space indent, keys sorted at each level, empty containers
// on one line and a final newline. An empty patch still rewrites the file in this form.
TEST_F(SettingsPatch, ExactBytesOfMergedFiles) {
    std::filesystem::create_directories(agent_);
    struct Case {
        const char* name;
        const char* before;
        const char* patch;
        const char* after;
    };
    // A null deletes a key only where an object is already there to merge into. In the first case
    // "enabled" goes, "reserve_tokens" stays at 1000 and "keep_recent_tokens" is added. Where the
    // old value is 5 or absent, the patch value is stored whole, nulls included. JSON Merge Patch
    // (RFC 7396) would drop those nulls, so nlohmann's merge_patch is no drop-in replacement.
    const Case cases[] = {
        {"nested merge deletes one key and adds another",
         R"({"theme":"light","compaction":{"enabled":true,"reserve_tokens":1000}})",
         R"({"compaction":{"enabled":null,"keep_recent_tokens":500}})",
         "{\n  \"compaction\": {\n    \"keep_recent_tokens\": 500,\n    \"reserve_tokens\": 1000\n  },\n"
         "  \"theme\": \"light\"\n}\n"},
        {"empty file is an empty object", "", R"({"a":true})", "{\n  \"a\": true\n}\n"},
        {"blank file is an empty object", " \n\t\n", R"({"a":[]})", "{\n  \"a\": []\n}\n"},
        {"empty patch normalises layout and key order", R"({"theme":"dark",   "bridge":{"port":1},"e":{}})", "{}",
         "{\n  \"bridge\": {\n    \"port\": 1\n  },\n  \"e\": {},\n  \"theme\": \"dark\"\n}\n"},
        {"repeated key written once with its last value", R"({"a":1,"a":2})", "{}", "{\n  \"a\": 2\n}\n"},
        {"null stored when there is no object to merge into", R"({"bridge":5})", R"({"bridge":{"port":null}})",
         "{\n  \"bridge\": {\n    \"port\": null\n  }\n}\n"},
        {"null stored inside a new object", "{}", R"({"bridge":{"port":null}})",
         "{\n  \"bridge\": {\n    \"port\": null\n  }\n}\n"},
        {"arrays replace", R"({"skills":["a","b"]})", R"({"skills":["c"]})",
         "{\n  \"skills\": [\n    \"c\"\n  ]\n}\n"},
        {"deleting an absent key changes nothing", R"({"a":1})", R"({"missing":null})", "{\n  \"a\": 1\n}\n"},
        {"both key forms kept side by side", R"({"defaultModel":"m"})", R"({"default_model":"n"})",
         "{\n  \"defaultModel\": \"m\",\n  \"default_model\": \"n\"\n}\n"},
        {"unknown keys and numbers kept", R"({"desktopTheme":"dark","n":-3,"f":1.5,"w":2.0})", R"({"u":null})",
         "{\n  \"desktopTheme\": \"dark\",\n  \"f\": 1.5,\n  \"n\": -3,\n  \"w\": 2.0\n}\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(patched(c.before, c.patch), c.after);
    }
}

// Each case restores the file first, so one failure cannot affect the next.
TEST_F(SettingsPatch, RejectedInputsLeaveTheFileUntouched) {
    std::filesystem::create_directories(agent_);
    struct Case {
        const char* name;
        const char* before;
        const char* patch;
        error::Error::Kind kind;
        std::string display;  // empty: only the kind is checked
    };
    // The file is parsed before the patch is judged: "{" with the patch "[1]" reports Json, not
    // Validation. A file holding null is valid JSON of the wrong type and is refused, whereas an
    // empty or blank file counts as an empty object.
    const Case cases[] = {
        {"array file", "[]", R"({"a":1})", error::Error::Kind::Config,
         "Configuration error: Settings file is not a JSON object: " + file_.string()},
        {"null file", "null", R"({"a":1})", error::Error::Kind::Config,
         "Configuration error: Settings file is not a JSON object: " + file_.string()},
        {"array patch", "{}", "[1]", error::Error::Kind::Validation, "Validation error: Settings patch must be a JSON object"},
        {"text patch", "{}", R"("x")", error::Error::Kind::Validation,
         "Validation error: Settings patch must be a JSON object"},
        {"null patch", "{}", "null", error::Error::Kind::Validation, "Validation error: Settings patch must be a JSON object"},
        {"file checks come first", "{", "[1]", error::Error::Kind::Json, ""},
        {"byte-order mark is not blank", "\xef\xbb\xbf{}", "{}", error::Error::Kind::Json, ""},
        {"not UTF-8", "{\"a\":\"\xfe\"}", "{}", error::Error::Kind::Io, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(file_, c.before);
        auto r = persist(c.patch);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().kind(), c.kind);
        if (!c.display.empty()) {
            EXPECT_EQ(r.error().display(), c.display);
        }
        EXPECT_EQ(read_file(file_), c.before);
        EXPECT_EQ(names_in(agent_), std::vector<std::string>{"settings.json"});
    }
}

// Bad text in a patch gives a Json error, while the same fault in the existing file gives Io in
// the test above.
TEST_F(SettingsPatch, TextsThatAreNotUtf8AreRefusedBeforeWriting) {
    std::filesystem::create_directories(agent_);
    const std::string before = R"({"a":1})";
    // Built directly as values because parsing would already reject such bytes. They cover a byte
    // that never occurs in UTF-8, an overlong form and an encoded surrogate, placed in a value, a
    // key and a nested array.
    const nlohmann::json patches[] = {
        {{"name", "bad \xff value"}},
        {{"bad\xc0\xaf key", 1}},
        {{"nested", {{"list", {"ok", "\xed\xa0\x80"}}}}},
    };
    for (const auto& patch : patches) {
        write_file(file_, before);
        auto r = config::persist_settings_patch(SettingsScope::Global, agent_, dir_.path(), patch);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().kind(), error::Error::Kind::Json);
        EXPECT_EQ(read_file(file_), before);
        EXPECT_EQ(names_in(agent_), std::vector<std::string>{"settings.json"});
    }
}

TEST_F(SettingsPatch, WrittenFileIsOwnerOnly) {
#ifdef _WIN32
    GTEST_SKIP() << "mode bits are POSIX only";
#endif
    std::filesystem::create_directories(agent_);
    write_file(file_, "{}");
    // Starting from full access shows that the old file's mode is not carried over: the result
    // must be 0600 whatever was there before.
    std::filesystem::permissions(file_, std::filesystem::perms::all);
    auto r = persist(R"({"gateway":{"token":"t"}})");
    ASSERT_TRUE(r) << r.error().display();
    using std::filesystem::perms;
    EXPECT_EQ(std::filesystem::status(file_).permissions() & perms::all, perms::owner_read | perms::owner_write);
}

TEST_F(SettingsPatch, UnreadableExistingFileIsAnErrorNotAnEmptyObject) {
    // A directory where the file should be: it exists but cannot be read as a file.
    std::filesystem::create_directories(file_);
    // Keeps the directory non-empty, so a simple remove could not clear it out of the way.
    write_file(file_ / "keep", "x");
    auto r = persist(R"({"a":1})");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), error::Error::Kind::Io);
    EXPECT_TRUE(std::filesystem::is_directory(file_));
    EXPECT_EQ(names_in(agent_), std::vector<std::string>{"settings.json"});
}

TEST_F(SettingsPatch, FailedRenameNamesThePathAndLeavesNoTempFile) {
    std::filesystem::create_directories(agent_);
    write_file(file_, R"({"a":1})");
    // The seam is asked at each step and an empty result lets the step go ahead, so only the
    // replacement fails here.
    auto seam = [](platform::AtomicStep step) -> std::expected<void, error::IoError> {
        if (step != platform::AtomicStep::Replace) return {};
        return std::unexpected(error::IoError::described("Access is denied. (os error 5)"));
    };
    auto r = persist(R"({"b":2})", seam);
    ASSERT_FALSE(r);
    // A failed replacement is a Configuration error that carries the target path and the system's
    // text. A failed write, tested next, is a bare IO error without the path.
    EXPECT_EQ(r.error().display(), "Configuration error: Failed to persist settings file to " + file_.string() +
                                       ": Access is denied. (os error 5)");
    EXPECT_EQ(read_file(file_), R"({"a":1})");
    EXPECT_EQ(names_in(agent_), std::vector<std::string>{"settings.json"});
}

TEST_F(SettingsPatch, FailedWriteIsAnIoErrorAndLeavesNoTempFile) {
    std::filesystem::create_directories(agent_);
    write_file(file_, R"({"a":1})");
    // The bytes are in the temporary file, then the disk is full.
    auto seam = [](platform::AtomicStep step) -> std::expected<void, error::IoError> {
        if (step != platform::AtomicStep::Write) return {};
        return std::unexpected(error::IoError::described("No space left on device (os error 28)"));
    };
    auto r = persist(R"({"b":2})", seam);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), "IO error: No space left on device (os error 28)");
    EXPECT_EQ(read_file(file_), R"({"a":1})");
    EXPECT_EQ(names_in(agent_), std::vector<std::string>{"settings.json"});
}

// A regular file stands where a parent directory is needed. Only the kind is compared, since the
// message comes from the system.
TEST_F(SettingsPatch, DirectoryThatCannotBeCreatedIsAnIoError) {
    write_file(dir_ / "blocker", "");
    auto r = config::persist_settings_patch(SettingsScope::Global, dir_ / "blocker" / "agent", dir_.path(),
                                              tree(R"({"a":1})"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), error::Error::Kind::Io);
}

// Reading, merging and replacing must be exclusive as one unit. Atomic replacement alone would
// keep the file well formed, yet two writers starting from the same old contents would lose one of
// the keys.
TEST_F(SettingsPatch, ConcurrentPatchesKeepEachOthersChanges) {
    constexpr int kRounds = 40;
    auto writer = [&](std::string prefix) {
        for (int i = 0; i < kRounds; ++i) {
            nlohmann::json patch = {{prefix + std::to_string(i), i}};
            auto r = config::persist_settings_patch(SettingsScope::Global, agent_, dir_.path(), patch);
            // Leaves only the lambda, so a failing thread stops early while the other carries on
            // and both can still be joined.
            ASSERT_TRUE(r) << r.error().display();
        }
    };
    std::thread a(writer, "a");
    std::thread b(writer, "b");
    a.join();
    b.join();
    auto final_tree = tree(read_file(file_));
    // The prefixes keep the keys apart, a0 to a39 and b0 to b39, so anything below 80 means a lost
    // update.
    EXPECT_EQ(final_tree.size(), 2u * kRounds);
    EXPECT_EQ(names_in(agent_), std::vector<std::string>{"settings.json"});
}

// With both arguments wrong, the patch is the one reported. The settings message differs from the
// one for a non-object file, which names the path.
TEST(MergeJsonPatch, ChecksThePatchFirstThenTheSettings) {
    nlohmann::json not_object = nlohmann::json::array();
    auto both_bad = config::merge_json_patch(not_object, nlohmann::json::array());
    ASSERT_FALSE(both_bad);
    EXPECT_EQ(both_bad.error().display(), "Validation error: Settings patch must be a JSON object");
    auto settings_bad = config::merge_json_patch(not_object, nlohmann::json::object());
    ASSERT_FALSE(settings_bad);
    EXPECT_EQ(settings_bad.error().display(),
              "Configuration error: Internal error: settings root unexpectedly not a JSON object");
}

// The first argument is changed in place. Here "c" is deleted and "d" and "e" survive, "x" is new
// and so keeps its inner null, and the array under "f" gives way to the object.
TEST(MergeJsonPatch, MergesRecursively) {
    auto settings = tree(R"({"a":{"b":{"c":1,"d":2},"e":3},"f":[1]})");
    ASSERT_TRUE(config::merge_json_patch(settings, tree(R"({"a":{"b":{"c":null,"x":{"y":null}}},"f":{"g":1}})")));
    EXPECT_EQ(settings, tree(R"({"a":{"b":{"d":2,"x":{"y":null}},"e":3},"f":{"g":1}})"));
}

}  // namespace
