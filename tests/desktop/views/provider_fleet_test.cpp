/*
 * Checks how provider names from the desktop default, onboarding, systems, agent overrides and
 * sessions are merged into rows, and how those rows become cards. The helpers add one source entry
 * each to the fixture's snapshot, and app() must be called after them to pick the entries up.
 * provider_fleet_rows gives the complete, sorted data, whereas view_provider_fleet gives an
 * optional element that is empty when there are no rows and limits the number of cards.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "desktop/common/text.hpp"
#include "desktop/views/provider_fleet.hpp"
#include "settings_fixture.hpp"

namespace provider_fleet_test {

using desktop::SessionRow;
using desktop::SystemSummary;
using test_support::shows;
using ui::testing::has_text;
using ui::testing::texts;
namespace views = desktop::views;

class ProviderFleet : public test_support::SettingsViewTest {
protected:
    void session_with(std::string provider) {
        // The current session count goes into the path, so repeated calls give distinct sessions:
        // "/s/0" for an empty list, then "/s/1".
        SessionRow row = test_support::session_row("/s/" + std::to_string(snapshot.sessions.size()), "t");
        row.provider = std::move(provider);
        snapshot.sessions.push_back(std::move(row));
    }
    void system_with(std::string provider) {
        SystemSummary system;
        system.provider = std::move(provider);
        snapshot.context.systems.push_back(std::move(system));
    }
    void override_with(std::string provider) {
        // Numbered by the current profile count, so that several overrides in one snapshot keep
        // different ids.
        auto profile = test_support::agent_profile("p" + std::to_string(snapshot.context.agent_profiles.size()), "P");
        profile.mode_id = "override";
        profile.provider = std::move(provider);
        snapshot.context.agent_profiles.push_back(std::move(profile));
    }
};

TEST_F(ProviderFleet, AnAliasAndItsCatalogueIdShareOneCardKeyedByTheId) {
    // The padded, capitalised alias has to be trimmed, case-folded and mapped to "google" before
    // it can meet the session entries. Otherwise there would be two rows instead of one.
    snapshot.context.defaults.default_provider = " Gemini ";
    session_with("google");
    session_with("google");  // a label is kept once
    const auto rows = views::provider_fleet_rows(app());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].key, "google");
    EXPECT_EQ(rows[0].name, "Google Gemini");
    EXPECT_EQ(rows[0].surfaces, (std::vector<std::string>{"Desktop default", "Session history"}));
    EXPECT_EQ(rows[0].env_text, "GOOGLE_API_KEY / GEMINI_API_KEY");

    const auto view = views::view_provider_fleet(app());
    ASSERT_TRUE(view.has_value());
    EXPECT_TRUE(shows(*view, "Google Gemini · google"));
    EXPECT_TRUE(shows(*view, "Built-in native · Desktop default · Session history"));
}

// Labels are sorted after translation, so the order differs between languages. In Chinese
// "Onboarding" stays in ASCII and comes first; the others follow their UTF-8 lead bytes, E4, E5,
// E6 and E7. "Session history" thus moves from fourth place to second.
TEST_F(ProviderFleet, SurfacesFollowByteOrderInEitherLanguage) {
    snapshot.context.defaults.default_provider = "openai";
    snapshot.context.onboarding.chosen_provider = "openai";
    system_with("openai");
    override_with("openai");
    session_with("openai");
    EXPECT_EQ(views::provider_fleet_rows(app())[0].surfaces,
              (std::vector<std::string>{"Agent override", "Desktop default", "Onboarding", "Session history",
                                        "System runtime"}));
    snapshot.context.defaults.desktop_language = "zh";
    EXPECT_EQ(views::provider_fleet_rows(app())[0].surfaces,
              (std::vector<std::string>{"Onboarding", "会话历史", "分工覆盖", "桌面默认", "系统运行时"}));
}

TEST_F(ProviderFleet, RouteKindAndEnvironmentTexts) {
    // One override belongs to a provider outside the catalogue and one to a known provider, so
    // both forms of the override text are covered.
    snapshot.context.provider_base_urls = {{"my-llm", "http://10.0.0.2:8080/a/very/long/path/to/the/model/api/v1"},
                                           {"groq", "https://proxy.example/v1"}};
    for (const char* provider : {"my-llm", "openai-codex", "groq", "deepseek"}) session_with(provider);
    // The sessions were added in another order, so the indexes below hold only because the rows
    // come back sorted by key.
    const auto rows = views::provider_fleet_rows(app());
    ASSERT_EQ(rows.size(), 4u);
    // deepseek, groq, my-llm, openai-codex
    EXPECT_EQ(rows[0].route_text, "openai-completions · https://api.deepseek.com");
    EXPECT_EQ(rows[1].route_text, "openai-completions · override https://proxy.example/v1");
    EXPECT_EQ(rows[2].kind_label, "Custom / unknown");
    // The expected text uses the same shortening helper, so this pins the limit of 34 and leaves
    // the form of the shortening to that helper.
    EXPECT_EQ(rows[2].route_text, "custom route · override " +
                                      desktop::truncate_middle("http://10.0.0.2:8080/a/very/long/path/to/the/model/api/v1", 34));
    EXPECT_EQ(rows[2].env_text, "No env fallback");
    EXPECT_EQ(rows[3].kind_label, "Adapter required");
    EXPECT_EQ(rows[3].route_text, "Adapter-managed / no built-in default route");
    EXPECT_EQ(rows[3].env_text, "No env fallback");
}

TEST_F(ProviderFleet, AuthStateFollowsTheCredentialIndex) {
    for (const char* provider : {"openai", "anthropic", "groq"}) session_with(provider);
    // Rows arrive as anthropic, groq, openai. The first is ready through a stored key, matched
    // despite the capital letter; the second through its environment variable; openai has neither.
    const auto rows = views::provider_fleet_rows(app({{"Anthropic", true}}, {{"groq", "GROQ_API_KEY"}}));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(rows[0].auth_ready) << rows[0].key;
    EXPECT_TRUE(rows[1].auth_ready) << rows[1].key;
    EXPECT_FALSE(rows[2].auth_ready) << rows[2].key;
    const auto view = views::view_provider_fleet(app({{"anthropic", true}}));
    ASSERT_TRUE(view.has_value());
    // Counts whole texts equal to the label. With only anthropic stored, groq loses its
    // environment key, leaving one ready card and two missing ones.
    const auto all = texts(*view);
    EXPECT_EQ(std::count(all.begin(), all.end(), "Auth ready"), 1);
    EXPECT_EQ(std::count(all.begin(), all.end(), "Auth missing"), 2);
}

TEST_F(ProviderFleet, OnlyTheFirstSixProvidersGetACard) {
    // p7 is added first but sorts last, which shows that the limit of six is applied after sorting
    // and not in order of arrival. The rows themselves still number seven.
    for (const char* provider : {"p7", "p1", "p2", "p3", "p4", "p5", "p6"}) session_with(provider);
    EXPECT_EQ(views::provider_fleet_rows(app()).size(), 7u);
    const auto view = views::view_provider_fleet(app());
    ASSERT_TRUE(view.has_value());
    for (const char* shown : {"p1 · p1", "p6 · p6"}) EXPECT_TRUE(shows(*view, shown)) << shown;
    EXPECT_FALSE(shows(*view, "p7 · p7"));
}

// Each of the five sources holds an empty or whitespace-only name, a tab included. None may create
// a row, and without rows the view returns no element at all instead of an empty section.
TEST_F(ProviderFleet, BlankSourcesAddNothing) {
    snapshot.context.defaults.default_provider = "  ";
    snapshot.context.onboarding.chosen_provider = "";
    system_with(" ");
    override_with("\t");
    session_with("");
    EXPECT_TRUE(views::provider_fleet_rows(app()).empty());
    EXPECT_FALSE(views::view_provider_fleet(app()).has_value());
}

TEST_F(ProviderFleet, ChineseTexts) {
    snapshot.context.defaults.desktop_language = "zh";
    session_with("openai-codex");
    const auto view = views::view_provider_fleet(app());
    ASSERT_TRUE(view.has_value());
    for (const char* text : {"Provider 阵列", "需要适配器 · 会话历史", "适配器管理 / 没有内置默认路由", "没有环境变量回退",
                             "鉴权缺失", "路由", "环境变量"}) {
        EXPECT_TRUE(shows(*view, text)) << text;
    }
}

}  // namespace provider_fleet_test
