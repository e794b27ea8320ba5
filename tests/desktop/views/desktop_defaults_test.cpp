/*
 * Checks the desktop defaults panel, which compares editable drafts with the saved defaults in a
 * snapshot. The fixture fills the snapshot, a test may alter it, and the app state is then created
 * from it with drafts equal to the saved values. From there a test edits drafts, renders the panel
 * again, and reads texts, button styles and the messages that controls would send. Changes to the
 * snapshot must therefore come before the state is built, and changes to drafts after it.
 */
#include <gtest/gtest.h>

#include <functional>

#include "desktop/views/pages.hpp"
#include "settings_fixture.hpp"

namespace desktop_defaults_test {

using desktop::DesktopApp;
using desktop::DesktopMessage;
using test_support::shows;
using ui::testing::find_button;
using ui::testing::press;
using ui::testing::toggle;
namespace views = desktop::views;
using M = DesktopMessage;

// The baseline is one consistent set of saved defaults with two agent profiles, main and ops.
// Tests that need other saved values overwrite the snapshot in their own body.
class DesktopDefaults : public test_support::SettingsViewTest {
protected:
    DesktopDefaults() {
        auto& c = snapshot.context;
        c.defaults.default_provider = "openai";
        c.defaults.default_provider_preset = "openai";
        c.defaults.default_model = "gpt-5";
        c.defaults.starter_agent = "main";
        c.defaults.desktop_language = "en";
        c.defaults.desktop_theme = "light";
        c.defaults.check_for_updates = true;
        c.agent_profiles = {test_support::agent_profile("main", "Main"), test_support::agent_profile("ops", "Operator")};
        // Keeps ops out of the list of agents that follow main, so the two profiles differ in this
        // respect.
        c.agent_profiles[1].mode_id = "override";
        c.agent_choices = {{"main", "Main"}, {"ops", "Operator"}};
        c.global_settings_path = "/agent/settings.json";
        c.project_settings_path = "/ws/.kivo/settings.json";
        c.global_models_path = "/agent/models.json";
        c.security.auth_path = "/agent/auth.json";
    }
    // Takes the state as an argument, so a test can render several edited states side by side.
    static ui::Element<M> panel(const DesktopApp& app) { return views::view_desktop_defaults(app, {}); }
    // A state whose drafts equal the saved defaults and whose provider has a key.
    DesktopApp saved() const { return app({{"openai", true}}); }

    // The block of the panel's titled group `index`.
    static const ui::Column<M>& block(const ui::Element<M>& card, std::size_t index) {
        // Walks the fixed nesting of the card: container, column, and as its last child the column
        // of groups. Each group is again a container around a column, whose child 1 is the block
        // below the heading. The helper relies on this exact shape, so a layout change must be
        // followed here. The returned reference points into the card, which has to outlive it.
        const auto& outer = *card.get_if<ui::Container<M>>()->content->get_if<ui::Column<M>>();
        const auto& groups = *outer.children.back().get_if<ui::Column<M>>();
        const auto& group = *groups.children.at(index).get_if<ui::Container<M>>()->content->get_if<ui::Column<M>>();
        return *group.children.at(1).get_if<ui::Column<M>>();
    }
    static std::uint8_t kind_of(const ui::Element<M>& root, std::string_view label) {
        const auto* button = find_button(root, label);
        // In these tests 0 marks the selected choice and 1 an unselected one. A missing button
        // gives 255, so it fails either comparison instead of crashing.
        return button != nullptr ? button->props.style.kind : 255;
    }
};

TEST_F(DesktopDefaults, TheCardHoldsFourGroupsInOrder) {
    const auto view = panel(saved());
    for (const char* caption : {"Desktop defaults", "Runtime defaults", "Provider connection", "Interface", "Files and paths"}) {
        EXPECT_TRUE(shows(view, caption)) << caption;
    }
    // Nine children is the baseline without feedback. The save-result test expects ten, so a row
    // added to this group changes both numbers.
    EXPECT_EQ(block(view, 0).children.size(), 9u) << "no notice card without a save result";
    // The block is wrapped in an element because the text search takes an element and not a bare
    // column.
    EXPECT_TRUE(shows(ui::Element<M>(block(view, 1)), "Provider selector"));
    EXPECT_TRUE(shows(ui::Element<M>(block(view, 3)), "Open files"));
}

TEST_F(DesktopDefaults, EveryTrimmedEditMakesTheDraftsDirty) {
    const auto clean = panel(saved());
    EXPECT_TRUE(shows(clean, "Saved"));
    EXPECT_FALSE(shows(clean, "Unsaved changes"));
    ASSERT_NE(find_button(clean, "Saved"), nullptr);
    // When nothing has changed the button stays in place as "Saved" but sends nothing.
    EXPECT_EQ(press(clean, "Saved"), std::nullopt);
    EXPECT_EQ(find_button(clean, "Save"), nullptr);

    struct Case {
        const char* what;
        std::function<void(desktop::DesktopDrafts&)> edit;
        bool dirty;
    };
    // Pairs real edits with edits that only add blanks. "  openai \t" trims to the saved "openai"
    // and stays clean, as do a blank URL and a blank key, while any other key text counts as a
    // change.
    const Case cases[] = {
        {"provider", [](auto& d) { d.provider_draft = "anthropic"; }, true},
        {"provider padded", [](auto& d) { d.provider_draft = "  openai \t"; }, false},
        {"model", [](auto& d) { d.model_draft = "gpt-5.1"; }, true},
        {"model padded", [](auto& d) { d.model_draft = " gpt-5 "; }, false},
        {"url", [](auto& d) { d.base_url_draft = "http://x"; }, true},
        {"url blank", [](auto& d) { d.base_url_draft = "   "; }, false},
        {"key", [](auto& d) { d.api_key_draft = "k"; }, true},
        {"key blank", [](auto& d) { d.api_key_draft = "  "; }, false},
        {"starter", [](auto& d) { d.starter_agent_draft = "ops"; }, true},
        {"language", [](auto& d) { d.language_draft = "zh"; }, true},
        {"theme", [](auto& d) { d.theme_draft = "dark"; }, true},
        {"theme padded", [](auto& d) { d.theme_draft = " light "; }, false},
        {"updates", [](auto& d) { d.check_for_updates = false; }, true},
    };
    for (const Case& c : cases) {
        // A fresh state for each case keeps one edit from making the next one dirty.
        DesktopApp state = saved();
        c.edit(state.drafts);
        const auto view = panel(state);
        if (c.dirty) {
            // The label is looked up through the state, because the language case switches the
            // panel to Chinese and its button then reads 保存.
            EXPECT_EQ(press(view, state.localized("Save", "保存")), std::optional<M>(desktop::SaveDesktopDefaults{}))
                << c.what;
            EXPECT_TRUE(shows(view, state.localized("Unsaved changes", "有未保存修改"))) << c.what;
        } else {
            // The English labels are enough here, since no clean case touches the language.
            EXPECT_EQ(find_button(view, "Save"), nullptr) << c.what;
            EXPECT_FALSE(shows(view, "Unsaved changes")) << c.what;
        }
    }
}

TEST_F(DesktopDefaults, RuntimeRowsTellTheRouteAndItsReadiness) {
    // The provider is stored with spaces around it, yet the expected record reads "openai /
    // gpt-5".
    snapshot.context.onboarding = {true, 3, " openai ", "gpt-5", "main"};
    const auto view = panel(saved());
    for (const char* text : {"Ready", "Theme · Light", "Main", "openai / gpt-5", "Main",
                             "Completed v3 · openai / gpt-5 · main"}) {
        EXPECT_TRUE(shows(view, text)) << text;
    }
    // The same defaults without a stored key turn the route from Ready to Blocked, and the reason
    // is spelled out.
    const auto missing = panel(app());
    EXPECT_TRUE(shows(missing, "Blocked"));
    EXPECT_TRUE(shows(missing, "Blocked · API key is still missing for this provider. Paste a key and save."));
}

TEST_F(DesktopDefaults, OnboardingAndFollowMainFallbacks) {
    // Completed, but with every detail missing: the absent version becomes "v?", and a provider of
    // one space counts as unset just like the empty model and agent.
    snapshot.context.onboarding = {true, std::nullopt, " ", "", ""};
    snapshot.context.agent_profiles[0].mode_id = "override";
    auto view = panel(saved());
    EXPECT_TRUE(shows(view, "Completed v? · provider unset / model unset · agent unset"));
    EXPECT_TRUE(shows(view, "No agents follow main yet"));

    // Once the completed flag is off, the row says so whatever the other fields hold.
    snapshot.context.onboarding.completed = false;
    snapshot.context.agent_profiles[0].mode_id = "follow_main";
    snapshot.context.agent_profiles[1].mode_id = "follow_main";
    snapshot.context.agent_profiles.push_back(test_support::agent_profile("x", "Follow Main Lookalike"));
    // Only the capital F differs. The list must still read "Main, Operator", so the mode is
    // matched with regard to case.
    snapshot.context.agent_profiles.back().mode_id = "Follow_main";
    view = panel(saved());
    EXPECT_TRUE(shows(view, "Not committed by onboarding yet"));
    EXPECT_TRUE(shows(view, "Main, Operator"));
}

TEST_F(DesktopDefaults, ProfileAndPresetButtons) {
    DesktopApp state = saved();
    auto view = panel(state);
    EXPECT_EQ(kind_of(view, "Main"), 0);
    EXPECT_EQ(kind_of(view, "Operator"), 1);
    EXPECT_EQ(press(view, "Operator"), std::optional<M>(desktop::UpdateStarterAgent{"ops"}));
    using desktop::ProviderPreset;
    const std::pair<const char*, ProviderPreset> presets[] = {{"Claude 4.5", ProviderPreset::Claude},
                                                              {"GPT-5", ProviderPreset::Gpt5},
                                                              {"OpenAI-compatible", ProviderPreset::OpenAiCompatible},
                                                              {"Gemini 2.5", ProviderPreset::Gemini}};
    // No preset is drawn as selected, although the saved preset is "openai". The buttons apply a
    // preset and do not show the current one.
    for (const auto& [label, preset] : presets) {
        EXPECT_EQ(press(view, label), std::optional<M>(desktop::ApplyDefaultRuntimePreset{preset})) << label;
        EXPECT_EQ(kind_of(view, label), 1) << label;
    }
    // With the trailing space the draft no longer equals "main", so the Main button loses its
    // selected style.
    state.drafts.starter_agent_draft = "main ";
    view = panel(state);
    EXPECT_EQ(kind_of(view, "Main"), 1) << "the starter draft is compared byte for byte";
}

TEST_F(DesktopDefaults, LanguageAndThemeChoices) {
    struct Case {
        std::string language;
        bool chinese;
        std::uint8_t english_kind;
        std::uint8_t chinese_kind;
        const char* pill;
    };
    // The wording and the selected button follow different rules. "ZH" and "zh-CN" both switch the
    // panel to Chinese, but only the exact "zh" selects the 中文 button and names it in the pill.
    // For the other two neither button is selected and the pill says English.
    const Case cases[] = {
        {"en", false, 0, 1, "Language · English"},
        {"zh", true, 1, 0, "语言 · 中文"},
        {"ZH", true, 1, 1, "语言 · English"},
        {"zh-CN", true, 1, 1, "语言 · English"},
    };
    for (const Case& c : cases) {
        DesktopApp state = saved();
        state.drafts.language_draft = c.language;
        const auto view = panel(state);
        EXPECT_EQ(shows(view, "桌面默认"), c.chinese) << c.language;
        EXPECT_EQ(kind_of(view, "English"), c.english_kind) << c.language;
        EXPECT_EQ(kind_of(view, "中文"), c.chinese_kind) << c.language;
        EXPECT_TRUE(shows(view, c.pill)) << c.language;
        // The buttons send the plain codes "zh" and "en", whatever spelling the draft had before.
        EXPECT_EQ(press(view, "中文"), std::optional<M>(desktop::UpdateDesktopLanguage{"zh"}));
        EXPECT_EQ(press(view, "English"), std::optional<M>(desktop::UpdateDesktopLanguage{"en"}));
    }

    DesktopApp state = saved();
    // "night" equals neither choice, so both buttons stay unselected while the two labels describe
    // it as Dark.
    state.drafts.theme_draft = "night";
    auto view = panel(state);
    EXPECT_EQ(kind_of(view, "Light"), 1);
    EXPECT_EQ(kind_of(view, "Dark"), 1);
    EXPECT_TRUE(shows(view, "Appearance · Dark"));
    EXPECT_TRUE(shows(view, "Theme · Dark"));
    EXPECT_EQ(press(view, "Light"), std::optional<M>(desktop::UpdateDesktopTheme{"light"}));
    state.drafts.theme_draft = "dark";
    EXPECT_EQ(kind_of(panel(state), "Dark"), 0);
    state.drafts.theme_draft = "  ";
    view = panel(state);
    EXPECT_TRUE(shows(view, "Appearance · Light")) << "a blank draft falls back to the saved theme";
    // The fallback reaches the label only. The button compares the raw draft, and two spaces are
    // not "light".
    EXPECT_EQ(kind_of(view, "Light"), 1);
}

TEST_F(DesktopDefaults, UpdatesSwitchAndFiles) {
    DesktopApp state = saved();
    auto view = panel(state);
    EXPECT_TRUE(shows(view, "Updates · Enabled"));
    // The message carries the new value and not the current one: switching off from enabled sends
    // false, and from disabled it sends true.
    EXPECT_EQ(toggle(view, "Check for desktop updates"), std::optional<M>(desktop::ToggleCheckForUpdates{false}));
    state.drafts.check_for_updates = false;
    view = panel(state);
    EXPECT_TRUE(shows(view, "Updates · Disabled"));
    EXPECT_EQ(toggle(view, "Check for desktop updates"), std::optional<M>(desktop::ToggleCheckForUpdates{true}));
    const std::pair<const char*, const char*> opens[] = {{"Open global settings", "/agent/settings.json"},
                                                         {"Open project settings", "/ws/.kivo/settings.json"},
                                                         {"Open models.json", "/agent/models.json"},
                                                         {"Open auth", "/agent/auth.json"}};
    // Each path must appear both as visible text and inside the message of its own button, so
    // swapped paths would be noticed.
    for (const auto& [label, path] : opens) {
        EXPECT_EQ(press(view, label), std::optional<M>(desktop::OpenPath{path})) << label;
        EXPECT_TRUE(shows(view, path)) << path;
    }
}

TEST_F(DesktopDefaults, ASaveResultEndsTheRuntimeGroup) {
    DesktopApp state = saved();
    // The true flag marks the result as a failure, which adds "Action Needed" to the notice.
    state.defaults_feedback = desktop::StatusLine{"Failed to persist settings file to /agent/settings.json: denied", true};
    auto view = panel(state);
    // The nine usual children plus the notice make ten. The count is asserted first, so the last
    // child is known to be the extra one.
    ASSERT_EQ(block(view, 0).children.size(), 10u);
    const ui::Element<M> last = block(view, 0).children.back();
    EXPECT_TRUE(shows(last, "Action Needed"));
    EXPECT_TRUE(shows(last, "Failed to persist settings file to /agent/settings.json: denied"));
    // A successful result also gets a notice at the end of the group, only without the call to
    // act.
    state.defaults_feedback = desktop::StatusLine{"Saved desktop defaults", false};
    view = panel(state);
    EXPECT_TRUE(shows(ui::Element<M>(block(view, 0).children.back()), "Saved desktop defaults"));
    EXPECT_FALSE(shows(view, "Action Needed"));
}

TEST_F(DesktopDefaults, ChineseTexts) {
    // Sets the saved language instead of the draft. The drafts start equal to the saved values, so
    // the panel is Chinese and still reports 已保存, meaning that nothing is unsaved.
    snapshot.context.defaults.desktop_language = "zh";
    const auto view = panel(saved());
    for (const char* text : {"桌面默认", "运行时默认", "Provider 连接", "界面", "文件与路径", "已保存", "主题 · 白天",
                             "当前角色", "解析运行时", "发送就绪度", "跟随 main", "Onboarding 记录", "还没有被 onboarding 固化",
                             "默认角色", "运行时预设", "OpenAI 兼容", "保存状态", "外观 · 白天", "更新 · 已启用",
                             "打开凭据", "凭据文件"}) {
        EXPECT_TRUE(shows(view, text)) << text;
    }
    EXPECT_NE(ui::testing::find_checkbox(view, "启用桌面更新检查"), nullptr);
}

}  // namespace desktop_defaults_test
