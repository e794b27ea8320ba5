/*
 * Tests the credential store against real files in a temporary folder, and its name lookup purely
 * in memory. The file tests follow one path: load a file, change the credentials, save, then
 * compare the bytes on disk or load again. They separate three outcomes of a load: a missing file
 * gives an empty store, text that doesn't parse gives an empty store plus a copy set aside, and
 * unreadable or non-UTF-8 content gives an error. Storing and forgetting a key work on the file
 * directly and refuse to overwrite one that didn't parse.
 */
#include <gtest/gtest.h>

#include "config/auth_storage.hpp"
#include "config/auth_fixture.hpp"

using namespace config;

namespace {

namespace fs = std::filesystem;
using auth_test::AuthStoreTest;
using test_support::read_file;
using test_support::write_file;
using Cred = AuthCredential;

Cred api_key(std::string key) { return Cred{Cred::ApiKey{std::move(key)}}; }

TEST_F(AuthStoreTest, MissingFileLoadsEmptyAndCreatesNothing) {
    auto store = AuthStorage::load(auth);
    ASSERT_TRUE(store) << store.error().display();
    EXPECT_TRUE(store->credentials.empty());
    EXPECT_EQ(store->path, auth);
    EXPECT_FALSE(store->loaded_unparsable);
    // The absent folder also rules out a lock file, which would lie in it.
    EXPECT_FALSE(fs::exists(auth.parent_path()));
}

TEST_F(AuthStoreTest, SavingAnEmptyStoreCreatesDirectoryLockAndBraces) {
    auto store = AuthStorage::load(auth);
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->save()) << "save failed";
    // An empty store is written as bare braces, without the line breaks and indentation that a
    // filled one gets.
    EXPECT_EQ(read_file(auth), "{}");
    EXPECT_TRUE(fs::exists(dir / "agent" / "auth.json.lock"));
    // The lock file carries no data; it exists only to be locked.
    EXPECT_EQ(fs::file_size(dir / "agent" / "auth.json.lock"), 0u);
#ifndef _WIN32  // mode bits are POSIX only
    EXPECT_TRUE(owner_only(auth));
#endif
}

TEST_F(AuthStoreTest, SavedFilesHaveExactBytes) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, Cred>> credentials;
        std::string_view bytes;
    };
    // The expected bytes fix the format: two spaces per level, no line break at the end, members
    // in insertion order, "/" left unescaped and non-ASCII ids written as they are. Optional OAuth
    // fields that are unset don't appear.
    const Case cases[] = {
        {"one key", {{"openai", api_key("sk-1")}},
         "{\n  \"openai\": {\n    \"type\": \"api_key\",\n    \"key\": \"sk-1\"\n  }\n}"},
        {"service key with only its type", {{"sap-ai-core", Cred{Cred::ServiceKey{}}}},
         "{\n  \"sap-ai-core\": {\n    \"type\": \"service_key\"\n  }\n}"},
        {"insertion order, escapes and UTF-8",
         {{"zeta", api_key("a\"b\\c/d\n")}, {"模型", Cred{Cred::OAuth{"t", "r", -1, {}, "c"}}}},
         "{\n  \"zeta\": {\n    \"type\": \"api_key\",\n    \"key\": \"a\\\"b\\\\c/d\\n\"\n  },\n"
         "  \"模型\": {\n    \"type\": \"o_auth\",\n    \"access_token\": \"t\",\n    \"refresh_token\": \"r\",\n"
         "    \"expires\": -1,\n    \"client_id\": \"c\"\n  }\n}"},
    };
    for (const auto& c : cases) {
        // Each row saves a fresh store over the file of the row before. The bytes must still match
        // exactly, so a save replaces the file and merges nothing from it.
        AuthStorage store;
        store.path = auth;
        for (const auto& [id, cred] : c.credentials) store.credentials.insert_or_assign(id, cred);
        ASSERT_TRUE(store.save()) << c.what;
        EXPECT_EQ(read_file(auth), c.bytes) << c.what;
        auto again = AuthStorage::load(auth);
        ASSERT_TRUE(again) << c.what;
        EXPECT_EQ(again->credentials, store.credentials) << c.what;
    }
}

TEST_F(AuthStoreTest, FileOrderIsKeptAndALaterDuplicateWins) {
    fs::create_directories(auth.parent_path());
    // The id "b" appears twice, around "a". It keeps its first place but takes the later value, so
    // the store holds b with key 3, then a.
    write_file(auth, R"({"b":{"type":"api_key","key":"1"},"a":{"type":"bearer_token","token":"2"},)"
                     R"("b":{"type":"api_key","key":"3"}}  )" "\n");
    auto store = AuthStorage::load(auth);
    ASSERT_TRUE(store);
    ASSERT_EQ(store->credentials.size(), 2u);
    EXPECT_EQ(store->credentials.begin()->first, "b");
    EXPECT_EQ(*store->credentials.find("b"), api_key("3"));
    // A new id goes to the end, which the saved bytes below confirm: b, a, c.
    store->credentials.insert_or_assign("c", api_key("4"));
    ASSERT_TRUE(store->save());
    EXPECT_EQ(read_file(auth),
              "{\n  \"b\": {\n    \"type\": \"api_key\",\n    \"key\": \"3\"\n  },\n"
              "  \"a\": {\n    \"type\": \"bearer_token\",\n    \"token\": \"2\"\n  },\n"
              "  \"c\": {\n    \"type\": \"api_key\",\n    \"key\": \"4\"\n  }\n}");
}

TEST_F(AuthStoreTest, UnparsableFilesLoadEmptyAndAreCopiedAside) {
    // The file must hold exactly one object whose entries are all valid credentials. One bad entry
    // spoils the whole file, and so do a byte order mark in front or more text after the closing
    // brace.
    const std::string_view cases[] = {
        "[]",
        "null",
        "",
        R"({"openai":{"type":"api_key"}})",
        R"({"openai":"sk-plain"})",
        "\xEF\xBB\xBF{}",
        R"({"openai":{"type":"api_key","key":"sk"}} x)",
        "{} {}",
    };
    fs::create_directories(auth.parent_path());
    const auto corrupt = dir / "agent" / "auth.json.corrupt";
    for (auto text : cases) {
        write_file(auth, text);
        // Removes the copy left by the previous row, so the one found below must come from this
        // load.
        fs::remove(corrupt);
        auto store = AuthStorage::load(auth);
        ASSERT_TRUE(store) << text;
        EXPECT_TRUE(store->credentials.empty()) << text;
        EXPECT_TRUE(store->loaded_unparsable) << text;
        EXPECT_EQ(read_file(auth), text) << "auth.json itself is untouched";
        ASSERT_TRUE(fs::exists(corrupt)) << text;
        EXPECT_EQ(read_file(corrupt), text);
#ifndef _WIN32  // mode bits are POSIX only
        // The copy can hold the same keys as the original, so it needs the same narrow
        // permissions.
        EXPECT_TRUE(owner_only(corrupt)) << text;
#endif
    }
}

TEST_F(AuthStoreTest, TrailingWhiteSpaceIsNoCorruption) {
    fs::create_directories(auth.parent_path());
    // All four JSON white space characters stand around the object; none of them may count as
    // trailing text.
    write_file(auth, " \t\r\n{\"openai\":{\"type\":\"api_key\",\"key\":\"sk\"}} \r\n\t");
    auto store = AuthStorage::load(auth);
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->loaded_unparsable);
    EXPECT_EQ(store->api_key("openai"), "sk");
    EXPECT_FALSE(fs::exists(dir / "agent" / "auth.json.corrupt"));
}

// A direct save doesn't look at loaded_unparsable: the caller has the store in hand and may
// replace the file. The old text then survives only in the copy, unlike with store_api_key, which
// refuses in this state.
TEST_F(AuthStoreTest, PlainSaveAfterACorruptLoadStillReplacesTheFile) {
    fs::create_directories(auth.parent_path());
    write_file(auth, "{oops");
    auto store = AuthStorage::load(auth);
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->loaded_unparsable);
    store->credentials.insert_or_assign("openai", api_key("sk"));
    ASSERT_TRUE(store->save());
    EXPECT_EQ(read_file(dir / "agent" / "auth.json.corrupt"), "{oops");
    EXPECT_NE(read_file(auth), "{oops");
}

TEST_F(AuthStoreTest, InvalidUtf8FailsTheLoadWithoutACopy) {
    fs::create_directories(auth.parent_path());
    // The JSON around the key is well formed, so the two bytes that are not UTF-8 are the only
    // cause of the failure.
    write_file(auth, "{\"openai\":{\"type\":\"api_key\",\"key\":\"\xff\xfe\"}}");
    auto store = AuthStorage::load(auth);
    ASSERT_FALSE(store);
    EXPECT_EQ(store.error().kind(), error::Error::Kind::Auth);
    EXPECT_EQ(store.error().display(), "Authentication error: auth.json: stream did not contain valid UTF-8");
    // This case ends as an error and not as an empty store, so no copy is made.
    EXPECT_FALSE(fs::exists(dir / "agent" / "auth.json.corrupt"));
}

TEST_F(AuthStoreTest, AnUnreadableFileIsAnErrorNotAnEmptyStore) {
    fs::create_directories(auth);  // a directory where auth.json should be
    auto store = AuthStorage::load(auth);
    ASSERT_FALSE(store);
    EXPECT_EQ(store.error().kind(), error::Error::Kind::Auth);
    // Only the start is compared, because the rest of the message comes from the system and
    // differs between platforms. Searching backwards from position 0 can match nowhere else.
    EXPECT_EQ(store.error().text().rfind("auth.json: ", 0), 0u) << store.error().text();
    // Storing starts with a load, so the same failure must stop it before anything is written over
    // the path.
    auto stored = AuthStorage::store_api_key(auth, "openai", "sk-new");
    ASSERT_FALSE(stored);
    EXPECT_FALSE(fs::exists(dir / "agent" / "auth.json.corrupt"));
    EXPECT_TRUE(fs::is_directory(auth));
}

TEST_F(AuthStoreTest, StoringOrForgettingAfterACorruptReadRefusesToSave) {
    fs::create_directories(auth.parent_path());
    // Both the old key in this text and the new one below contain the word "secret", so a single
    // search of the error message catches a leak of either.
    const std::string garbage = R"({"openai":{"type":"api_key","key":"sk-old-secret"}, broken)";
    write_file(auth, garbage);
    auto stored = AuthStorage::store_api_key(auth, "anthropic", "sk-new-secret");
    ASSERT_FALSE(stored);
    const auto text = stored.error().display();
    EXPECT_EQ(stored.error().kind(), error::Error::Kind::Auth);
    EXPECT_NE(text.find("auth.json.corrupt"), std::string::npos) << text;
    EXPECT_EQ(text.find("secret"), std::string::npos) << "no secret in the error text";
    EXPECT_EQ(read_file(auth), garbage);
    EXPECT_EQ(read_file(dir / "agent" / "auth.json.corrupt"), garbage);

    const std::vector<std::string> ids{"openai"};
    // The id does occur in the broken text, yet forgetting it is refused as well: saving the empty
    // store would wipe the rest of the file.
    auto forgotten = AuthStorage::forget(auth, ids);
    ASSERT_FALSE(forgotten);
    EXPECT_NE(forgotten.error().display().find("auth.json.corrupt"), std::string::npos);
    EXPECT_EQ(read_file(auth), garbage);
}

TEST_F(AuthStoreTest, StoringAKeyKeepsWhatAnotherWriterSavedMeanwhile) {
    ASSERT_TRUE(AuthStorage::store_api_key(auth, "openai", "sk-1"));
    // Another process refreshes a token after this process last looked.
    auto other = AuthStorage::load(auth);
    ASSERT_TRUE(other);
    other->credentials.insert_or_assign("anthropic", Cred{Cred::OAuth{"fresh", "r", 99, {}, {}}});
    ASSERT_TRUE(other->save());

    // Storing must start from the file as it is now. Working from the state after the first store
    // would drop the "anthropic" entry, and the count below would be 2 instead of 3.
    ASSERT_TRUE(AuthStorage::store_api_key(auth, "groq", "gsk"));
    auto now = AuthStorage::load(auth);
    ASSERT_TRUE(now);
    ASSERT_EQ(now->credentials.size(), 3u);
    EXPECT_EQ(*now->credentials.find("anthropic"), (Cred{Cred::OAuth{"fresh", "r", 99, {}, {}}}));
    EXPECT_EQ(now->api_key("groq"), "gsk");
#ifndef _WIN32  // mode bits are POSIX only
    EXPECT_TRUE(owner_only(auth));
#endif
}

TEST_F(AuthStoreTest, TextsThatAreNotUtf8AreRefusedAndNothingIsWritten) {
    ASSERT_TRUE(AuthStorage::store_api_key(auth, "openai", "sk-1"));
    const auto before = read_file(auth);

    // The byte 0xFF can't occur in UTF-8. The refusal is a Json error, and its text must not
    // repeat the key.
    auto bad_key = AuthStorage::store_api_key(auth, "groq", "gsk-secret\xff");
    ASSERT_FALSE(bad_key);
    EXPECT_EQ(bad_key.error().kind(), error::Error::Kind::Json);
    EXPECT_EQ(bad_key.error().display().find("secret"), std::string::npos);

    auto store = AuthStorage::load(auth);
    ASSERT_TRUE(store);
    // Here the id is bad and not the key: 0xC0 0xAF is an overlong form that UTF-8 forbids. Ids
    // are checked on saving like values.
    store->credentials.insert_or_assign("bad\xc0\xaf", api_key("k"));
    auto saved = store->save();
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().kind(), error::Error::Kind::Json);

    EXPECT_EQ(read_file(auth), before);
    auto again = AuthStorage::load(auth);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->api_key("openai"), "sk-1");
    // Looks at every name in the folder, so a temporary file left behind by a failed save would
    // show up.
    for (const auto& entry : fs::directory_iterator(auth.parent_path())) {
        const auto name = entry.path().filename().string();
        EXPECT_TRUE(name == "auth.json" || name == "auth.json.lock") << name;
    }
}

TEST_F(AuthStoreTest, ForgettingRemovesExactIdsAndReportsIt) {
    ASSERT_TRUE(AuthStorage::store_api_key(auth, "openai", "sk-1"));
    ASSERT_TRUE(AuthStorage::store_api_key(auth, "gemini", "g-1"));
    const std::vector<std::string> wrong_case{"OpenAI"};
    // Finding nothing to remove is a success that reports false. Ids match by exact case here,
    // although lookups are more lenient.
    auto none = AuthStorage::forget(auth, wrong_case);
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);
    // One match is enough to report true: "google" is not stored under that name, "gemini" is.
    // Lookup treats the two as one provider, forgetting does not.
    const std::vector<std::string> ids{"google", "gemini"};
    auto some = AuthStorage::forget(auth, ids);
    ASSERT_TRUE(some);
    EXPECT_TRUE(*some);
    EXPECT_EQ(read_file(auth), "{\n  \"openai\": {\n    \"type\": \"api_key\",\n    \"key\": \"sk-1\"\n  }\n}");
}

TEST_F(AuthStoreTest, DefaultPathLiesInTheAgentDirectory) {
    // The fixture points KIVO_CODING_AGENT_DIR at its own agent folder, so the default path must
    // equal the fixture's.
    EXPECT_EQ(config::default_auth_path(), auth);
    ASSERT_TRUE(AuthStorage::store_api_key(config::default_auth_path(), "openai", "sk"));
    EXPECT_TRUE(fs::exists(auth));
}

TEST_F(AuthStoreTest, RelativePathWithoutDirectoryUsesTheWorkingDirectory) {
    // A bare file name has no parent folder to create. The fixture has made its temporary folder
    // the working directory, so both files land there.
    ASSERT_TRUE(AuthStorage::store_api_key("auth.json", "openai", "sk"));
    EXPECT_TRUE(fs::exists(dir / "auth.json"));
    EXPECT_TRUE(fs::exists(dir / "auth.json.lock"));
    auto store = AuthStorage::load("auth.json");
    ASSERT_TRUE(store);
    EXPECT_EQ(store->api_key("OPENAI"), "sk");
}

TEST(AuthStorageLookup, ExactThenCaseThenCatalogue) {
    AuthStorage store;
    store.credentials.insert_or_assign("openai", api_key("lower"));
    store.credentials.insert_or_assign("OpenAI", api_key("mixed"));
    store.credentials.insert_or_assign("gemini", api_key("by-alias"));
    store.credentials.insert_or_assign("moonshotai", api_key("by-id"));
    store.credentials.insert_or_assign("Azure", api_key("alias-other-case"));
    struct Case {
        std::string_view name;
        std::optional<std::string> key;
    };
    // A name is tried as an exact id first, then ignoring case, then through the provider
    // catalogue. Two spellings of openai with different keys show which step matched. The
    // catalogue links names both ways: "google" finds the entry stored as "gemini", and "kimi"
    // finds "moonshotai". Its names also match stored ids in another case, as "azure_openai" does
    // with "Azure".
    const Case cases[] = {
        {"openai", "lower"},
        {"OpenAI", "mixed"},
        {"OPENAI", "lower"},  // first in order among the case-insensitive matches
        {" openai ", "lower"},  // only through the catalogue, which trims
        {"google", "by-alias"},
        {"GOOGLE", "by-alias"},
        {"kimi", "by-id"},
        {"moonshot", "by-id"},
        {"azure_openai", "alias-other-case"},
        {" unknown ", std::nullopt},
        {"", std::nullopt},
        {"anthropic", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(store.api_key(c.name), c.key) << "'" << c.name << "'";

    AuthStorage padded;
    padded.credentials.insert_or_assign("mycorp", api_key("x"));
    // Trimming happens only in the catalogue step, and "mycorp" can't be reached through it, so
    // the padded name finds nothing.
    EXPECT_EQ(padded.get(" mycorp "), nullptr);
    EXPECT_EQ(AuthStorage{}.get("openai"), nullptr);
}

TEST(AuthStorageLookup, UsableKeyFollowsTheCredentialKind) {
    AuthStorage store;
    store.credentials.insert_or_assign("sap-ai-core", Cred{Cred::ServiceKey{"i", "s", {}, {}}});
    store.credentials.insert_or_assign("github-copilot", Cred{Cred::OAuth{"a", "r", 1, {}, {}}});
    // The entry itself is found through the short name, so the missing key on the next line comes
    // from the credential kind and not from a failed lookup.
    EXPECT_NE(store.get("sap"), nullptr);
    EXPECT_EQ(store.api_key("sap"), std::nullopt);
    EXPECT_EQ(store.api_key("copilot"), std::nullopt);  // expired long ago
}

TEST(AuthStorageLookup, RemoveIsExactOnly) {
    AuthStorage store;
    store.credentials.insert_or_assign("openai", api_key("k"));
    // Removal uses none of the fallbacks of a lookup, so a near match can't delete the wrong
    // entry.
    EXPECT_FALSE(store.remove("OpenAI"));
    EXPECT_FALSE(store.remove("gpt"));
    EXPECT_TRUE(store.remove("openai"));
    EXPECT_TRUE(store.credentials.empty());
}

TEST(AuthStorageLookup, CorruptCopyNameReplacesTheExtension) {
    // The extension is replaced by "json.corrupt" whatever it was: creds.txt loses its "txt" and
    // creds gains both parts. The lock file name differs in this, as it keeps the extension.
    EXPECT_EQ(config::corrupt_path("/a/auth.json"), fs::path("/a/auth.json.corrupt"));
    EXPECT_EQ(config::corrupt_path("/a/creds"), fs::path("/a/creds.json.corrupt"));
    EXPECT_EQ(config::corrupt_path("/a/creds.txt"), fs::path("/a/creds.json.corrupt"));
}

}  // namespace
