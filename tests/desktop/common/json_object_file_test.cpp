/*
 * Checks the tolerant readers for JSON settings files: whatever is missing, malformed or of the
 * wrong type gives an empty result instead of an error. The tests write small files into the
 * fixture's folder and read them back through the general object reader, the lookup of a string
 * under several keys, and the skill path reader. The last test counts JSON files by name without
 * looking at their content.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "desktop/common/json_object_file.hpp"
#include "desktop/common/path_compare.hpp"
#include "support/kivo_tree.hpp"

namespace desktop {
namespace {

using test_support::write_file;
namespace fs = std::filesystem;

class JsonObjectFile : public test_support::KivoTree {
protected:
    // Built from the base class's tmp, which is ready by then because bases are constructed before
    // members.
    fs::path settings = tmp / "settings.json";
};

TEST_F(JsonObjectFile, AnythingButAnObjectReadsAsEmpty) {
    // Covers empty text, cut-off JSON, valid JSON that is no object, and bytes that are not UTF-8.
    for (std::string_view text : {"", "  \n", "{", "[1,2]", "\"text\"", "null", "\xff\xfe"}) {
        write_file(settings, text);
        EXPECT_EQ(read_json_object_file(settings), nlohmann::json::object()) << text;
    }
    EXPECT_EQ(read_json_object_file(tmp / "missing.json"), nlohmann::json::object());
    fs::create_directories(tmp / "folder.json");
    EXPECT_EQ(read_json_object_file(tmp / "folder.json"), nlohmann::json::object());
    write_file(settings, R"({"a": 1, "a": 2})");
    // With a repeated key the last value wins.
    EXPECT_EQ(read_json_object_file(settings).at("a"), 2);
}

TEST_F(JsonObjectFile, StringAtTakesTheFirstKeyHoldingAText) {
    constexpr std::array<std::string_view, 2> keys{"desktop_language", "desktopLanguage"};
    struct Case {
        std::string_view file;
        std::optional<std::string> expected;
    };
    // The first key that holds a string decides, even if it is blank: "  " gives no value and does
    // not fall through to "zh". A value of another type is passed over, so 5 leads on to "  zh  ",
    // which is trimmed to "zh".
    const Case cases[] = {
        {R"({"desktop_language": "  ", "desktopLanguage": "zh"})", std::nullopt},
        {R"({"desktop_language": 5, "desktopLanguage": "  zh  "})", "zh"},
        {R"({"desktopLanguage": "en"})", "en"},
        {R"({"desktop_language": null})", std::nullopt},
        {R"([])", std::nullopt},
    };
    for (const auto& c : cases) {
        write_file(settings, c.file);
        EXPECT_EQ(json_string_at(settings, keys), c.expected) << c.file;
    }
}

TEST_F(JsonObjectFile, SkillPathsFromAStringOrAnArray) {
    struct Case {
        std::string_view file;
        std::vector<std::string> expected;
    };
    // A single string is taken as it stands, blanks and emptiness included. Array entries are
    // trimmed, and blank ones and non-strings are dropped, so five entries leave "/a" and "/b".
    const Case cases[] = {
        {R"({"skills": "  ./padded  "})", {"  ./padded  "}},
        {R"({"skills": ""})", {""}},
        {R"({"skills": ["  /a  ", "", "   ", 3, "/b"]})", {"/a", "/b"}},
        {R"({"skills": {"path": "/a"}})", {}},
        {R"({})", {}},
    };
    for (const auto& c : cases) {
        write_file(settings, c.file);
        EXPECT_EQ(read_skill_paths(settings), c.expected) << c.file;
    }
    EXPECT_TRUE(read_skill_paths(tmp / "missing.json").empty());
}

TEST_F(JsonObjectFile, CountsJsonNamesExactly) {
    const auto folder = tmp / "snapshots";
    // The match is case-sensitive and follows how std::filesystem splits names: ".json" is a name
    // without an extension, while "..json" has the extension ".json". Folders count as well.
    for (auto name : {"a.json", "b.JSON", ".json", "c.json.bak", "..json", "d.txt"}) write_file(folder / name, "{}");
    fs::create_directories(folder / "sub.json");
    EXPECT_EQ(count_json_files(folder), 3u);  // a.json, ..json, sub.json
    EXPECT_EQ(count_json_files(tmp / "missing"), 0u);
    EXPECT_EQ(count_json_files(folder / "a.json"), 0u);
}

}  // namespace
}  // namespace desktop
