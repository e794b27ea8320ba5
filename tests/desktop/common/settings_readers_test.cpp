/*
 * Checks the readers that take provider base URLs from a models file, pick the interface language
 * from locale variables, and turn skill path entries into full paths. The model tests write a JSON
 * file and look it up either by one canonical provider id or as a whole map. The language test
 * passes a made-up environment as a function, so the real one has no influence. The path test
 * first creates a few folders, because bare names are resolved by what exists on disk.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "desktop/common/provider_id.hpp"
#include "desktop/common/settings_readers.hpp"
#include "support/kivo_tree.hpp"

namespace desktop::settings {
namespace {

using test_support::write_file;
namespace fs = std::filesystem;

class SettingsReaders : public test_support::KivoTree {};

EnvLookup env_of(std::map<std::string, std::string> vars) {
    // The lambda owns the map, so the lookup stays valid after env_of returns.
    return [vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
        // This map compares std::string keys and cannot search by string_view, hence the copy.
        auto it = vars.find(std::string(name));
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

TEST_F(SettingsReaders, ModelsBaseUrlGoesThroughTheCanonicalId) {
    const auto models = tmp / "models.json";
    write_file(models, R"({"providers": {"google": {"baseUrl": "  https://g.example/v1  "},
                                         "my-llm": {"baseUrl": "http://local:1"},
                                         "blank": {"baseUrl": "   "},
                                         "number": {"baseUrl": 5}}})");
    // "Gemini" has the canonical id "google", which is the key in the file. Blanks around the id
    // and around the stored URL are dropped.
    EXPECT_EQ(read_models_base_url(models, ProviderId("Gemini").canonical()), "https://g.example/v1");
    EXPECT_EQ(read_models_base_url(models, ProviderId(" google ").canonical()), "https://g.example/v1");
    EXPECT_EQ(read_models_base_url(models, ProviderId(" my-llm ").canonical()), "http://local:1");
    // From here on there is nothing usable to return: a blank or non-string URL, an unknown or
    // blank id, and a missing file all give no value instead of an error.
    EXPECT_EQ(read_models_base_url(models, ProviderId("blank").canonical()), std::nullopt);
    EXPECT_EQ(read_models_base_url(models, ProviderId("number").canonical()), std::nullopt);
    EXPECT_EQ(read_models_base_url(models, ProviderId("openai").canonical()), std::nullopt);
    EXPECT_EQ(read_models_base_url(models, ProviderId("  ").canonical()), std::nullopt);
    EXPECT_EQ(read_models_base_url(tmp / "missing.json", ProviderId("google").canonical()), std::nullopt);
}

TEST_F(SettingsReaders, EveryUsableBaseUrlOfTheModelsFileIsListedByItsStoredId) {
    const auto models = tmp / "models.json";
    // Here the ids are listed as stored, so "My-LLM" keeps its capitals. Blank and non-string URLs
    // are left out, as is "flat", whose entry is a string where an object is expected.
    write_file(models, R"({"providers": {"google": {"baseUrl": "  https://g.example/v1  "},
                                         "My-LLM": {"baseUrl": "http://local:1"},
                                         "blank": {"baseUrl": "   "},
                                         "number": {"baseUrl": 5},
                                         "flat": "http://not-an-object"}})");
    const std::map<std::string, std::string> expected{{"My-LLM", "http://local:1"}, {"google", "https://g.example/v1"}};
    EXPECT_EQ(read_models_base_urls(models), expected);
    EXPECT_TRUE(read_models_base_urls(tmp / "missing.json").empty());
    // An array in place of the providers object gives an empty map.
    write_file(models, R"({"providers": ["google"]})");
    EXPECT_TRUE(read_models_base_urls(models).empty());
}

TEST_F(SettingsReaders, LanguageIsChineseWhenAnyLocaleVariableSaysSo) {
    EXPECT_EQ(detect_ui_language(env_of({})), "en");
    EXPECT_EQ(detect_ui_language(env_of({{"LANG", "ZH_cn.UTF-8"}})), "zh");
    // LC_ALL does not hide LANG here, unlike in the usual locale rules: one Chinese variable is
    // enough.
    EXPECT_EQ(detect_ui_language(env_of({{"LC_ALL", "en_US.UTF-8"}, {"LANG", "zh_CN.UTF-8"}})), "zh");
    EXPECT_EQ(detect_ui_language(env_of({{"LC_MESSAGES", "C"}, {"LANG", "en_GB"}})), "en");
    // The value is not trimmed, so a leading blank keeps it from matching.
    EXPECT_EQ(detect_ui_language(env_of({{"LC_ALL", " zh"}})), "en");
}

TEST_F(SettingsReaders, SkillPathEntriesResolveByTheirForm) {
    const fs::path ws = tmp / "ws";
    const fs::path agent = tmp / "agent";
    const fs::path home = tmp / "home";
    // This one exists in the agent folder alone, while "in-project" is made in both the project's
    // skills folder and the workspace, so the cases below show which place is searched first.
    fs::create_directories(agent / "skills" / "in-agent");
    fs::create_directories(ws / ".kivo" / "skills" / "in-project");
    fs::create_directories(ws / "in-project");  // the workspace wins over the catalogues
    struct Case {
        std::string_view entry;
        fs::path expected;
    };
    // "~", "global:" and "project:" pick the base folder without needing the target to exist;
    // "tools" and "lint" are not created. A bare name is tried in the workspace and then among the
    // skills folders, and falls back to the workspace if found nowhere. Paths compare by
    // component, so "./local" must keep its dot.
    const Case cases[] = {
        {"  ~/my skills ", home / "my skills"},
        {"~", home},
        {"global:  tools ", agent / "skills" / "tools"},
        {"project: lint", ws / ".kivo" / "skills" / "lint"},
#ifdef _WIN32
        {"C:/abs/path", "C:/abs/path"},
        {"/abs/path", ws.root_name() / "/abs/path"},  // rooted but without a drive: the workspace's drive
#else
        {"/abs/path", "/abs/path"},
#endif
        {"./local", ws / "./local"},
        {"../up", ws / "../up"},
        {".kivo/skills/x", ws / ".kivo/skills/x"},
        {"in-agent", agent / "skills" / "in-agent"},
        {"in-project", ws / "in-project"},
        {"nowhere", ws / "nowhere"},
    };
    for (const auto& c : cases) EXPECT_EQ(resolve_skill_path_entry(c.entry, ws, agent, home), c.expected) << c.entry;
    // Without a home folder the "~" is dropped and the rest is taken from the workspace.
    EXPECT_EQ(resolve_skill_path_entry("~/x", ws, agent, std::nullopt), ws / "x");
    EXPECT_EQ(resolve_skill_path_entry("~", ws, agent, std::nullopt), ws);
}

}  // namespace
}  // namespace desktop::settings
