/*
 * Builds the provider connection group from a desktop state and checks its texts, inputs and
 * buttons, and the messages they give back. The fixture's snapshot supplies the saved defaults, so
 * tests edit it before app() or stored_key() makes the state; drafts and in-flight flags are then
 * set on that state. A built group does not follow later changes, so a test calls group() again
 * after each change it wants to see. Pressing or typing yields a message to compare and leaves the
 * state as it was.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "desktop/context/credential_source.hpp"
#include "desktop/views/provider_connection.hpp"
#include "settings_fixture.hpp"

namespace provider_connection_test {

using desktop::DesktopApp;
using desktop::DesktopMessage;
using test_support::shows;
using ui::testing::find_button;
using ui::testing::find_input;
using ui::testing::press;
using ui::testing::submit;
using ui::testing::type_into;
namespace views = desktop::views;
using M = DesktopMessage;

// Doubles as the lookup key for the API key input, so it must match the English placeholder of the
// view letter for letter.
constexpr std::string_view KEY_PLACEHOLDER = "Paste API key for the selected provider (leave empty to keep current)";
// Expected whenever the hint has no saved key to speak of: a new key is being typed, the key comes
// from the environment, or there is none.
constexpr std::string_view KEY_HINT_REPLACE = "Paste a new key to replace the current credential.";

class ProviderConnection : public test_support::SettingsViewTest {
protected:
    // Gives every test openai with gpt-5 unless it overrides the snapshot in its own body. The
    // models path comes back as the payload of the "Open model registry" button.
    ProviderConnection() {
        snapshot.context.defaults.default_provider = "openai";
        snapshot.context.defaults.default_model = "gpt-5";
        snapshot.context.global_models_path = "/agent/models.json";
    }
    static ui::Element<M> group(const DesktopApp& app) { return views::view_provider_connection(app); }
    // The state with `key` stored in auth.json for openai.
    DesktopApp stored_key(std::string_view key) const {
        // The first argument marks openai as stored, the second would list environment keys, and
        // the third carries the masked preview. Without that preview the view falls back to
        // wording that shows no key characters.
        return app({{"openai", true}}, {}, {desktop::masked_key_preview(key)});
    }
    // Gives the style kind of a button: 0 when it is the selected choice and 1 when it is not. A
    // missing button gives 255, which matches neither, so a comparison with 0 or 1 also proves
    // that the button is drawn.
    static std::uint8_t kind_of(const ui::Element<M>& root, std::string_view label) {
        const auto* button = find_button(root, label);
        return button != nullptr ? button->props.style.kind : 255;
    }
};

TEST_F(ProviderConnection, AStoredKeyShowsItsLastFourCharacters) {
    struct Case {
        std::string_view key;
        std::string status;
        std::string hint;
    };
    // The preview keeps at most four trailing characters: "sk-123456789" ends in 6789, while "abc"
    // is shorter than four and appears whole after the dots.
    const Case cases[] = {
        {"sk-123456789", "Saved in auth.json (••••6789)", "••••6789 is saved. Paste a new key to replace it."},
        {"abc", "Saved in auth.json (••••abc)", "••••abc is saved. Paste a new key to replace it."},
    };
    for (const Case& c : cases) {
        const auto view = group(stored_key(c.key));
        EXPECT_TRUE(shows(view, c.status)) << c.key;
        EXPECT_TRUE(shows(view, c.hint)) << c.key;
        EXPECT_EQ(press(view, "Forget saved key"), std::optional<M>(desktop::ForgetDefaultCredential{}));
    }
    // The saved preview is still in this state. A non-empty draft alone is enough to switch the
    // hint to the text that no longer quotes the saved digits.
    DesktopApp typing = stored_key("sk-123456789");
    typing.drafts.api_key_draft = "sk-new";
    EXPECT_TRUE(shows(group(typing), KEY_HINT_REPLACE)) << "a typed key replaces the saved one";
    // Starts again from a fresh state, so that the in-flight flag is the one difference from the
    // states above, where the same button gave ForgetDefaultCredential.
    DesktopApp forgetting = stored_key("sk-123456789");
    forgetting.credential_in_flight = true;
    EXPECT_EQ(press(group(forgetting), "Forget saved key"), std::nullopt);
}

// Covers the other three sources of the status line: stored without a preview, supplied by an
// environment variable, and absent. Each block builds its own state, so nothing carries over.
TEST_F(ProviderConnection, KeyStatusWithoutAPreviewOrFromTheEnvironment) {
    {
        const auto view = group(app({{"openai", true}}));
        EXPECT_TRUE(shows(view, "Saved in auth.json"));
        EXPECT_TRUE(shows(view, "A key is already saved. Paste a new key to replace it."));
    }
    {
        const auto view = group(app({}, {{"openai", "OPENAI_API_KEY"}}));
        EXPECT_TRUE(shows(view, "Environment (OPENAI_API_KEY)"));
        EXPECT_TRUE(shows(view, KEY_HINT_REPLACE));
        // Proves first that the button is drawn, so the empty press on the next line means a
        // disabled button and not a missing one.
        ASSERT_NE(find_button(view, "Forget saved key"), nullptr);
        EXPECT_EQ(press(view, "Forget saved key"), std::nullopt) << "nothing stored to forget";
    }
    {
        const auto view = group(app());
        EXPECT_TRUE(shows(view, "Missing"));
        EXPECT_TRUE(shows(view, KEY_HINT_REPLACE));
    }
}

TEST_F(ProviderConnection, InputsEditTheDraftsAndEnterSaves) {
    DesktopApp state = app();
    // While a connection test runs, the button changes its label and sends nothing, which is why
    // the old label must not be found either.
    state.connection_test_in_flight = true;
    const auto view = group(state);
    EXPECT_EQ(press(view, "Testing..."), std::nullopt);
    EXPECT_EQ(find_button(view, "Test connection"), nullptr);
    struct Case {
        std::string_view placeholder;
        M typed;
    };
    // Each input is tied to the message that typing "x" must produce. Pressing Enter gives the
    // same save message in all four, whichever field has the focus.
    const Case cases[] = {
        {"anthropic / openai / google", desktop::UpdateDefaultProvider{"x"}},
        {"claude-sonnet-4-6 / gpt-4.1 ...", desktop::UpdateDefaultModel{"x"}},
        {"Custom API URL override (optional)", desktop::UpdateDefaultBaseUrl{"x"}},
        {KEY_PLACEHOLDER, desktop::UpdateDefaultApiKey{"x"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(type_into(view, c.placeholder, "x"), std::optional<M>(c.typed)) << c.placeholder;
        EXPECT_EQ(submit(view, c.placeholder), std::optional<M>(desktop::SaveDesktopDefaults{})) << c.placeholder;
    }
    // The lookup returns a pointer that the next line dereferences, so a missing input has to stop
    // the test here.
    ASSERT_NE(find_input(view, KEY_PLACEHOLDER), nullptr);
    EXPECT_TRUE(find_input(view, KEY_PLACEHOLDER)->props.secure);
    EXPECT_EQ(press(view, "Show key"), std::optional<M>(desktop::ToggleDefaultApiKeyMask{}));

    // Clears the flag, unmasks the key and pads the provider, then builds the group anew; the
    // earlier view still shows the masked, testing state.
    state.connection_test_in_flight = false;
    state.drafts.api_key_masked = false;
    state.drafts.provider_draft = "  openai ";
    const auto shown = group(state);
    EXPECT_FALSE(find_input(shown, KEY_PLACEHOLDER)->props.secure);
    EXPECT_EQ(find_input(shown, "anthropic / openai / google")->props.value, "  openai ") << "drafts show untrimmed";
    EXPECT_NE(find_button(shown, "Hide key"), nullptr);
    EXPECT_EQ(press(shown, "Test connection"), std::optional<M>(desktop::TestDesktopConnection{}));
    EXPECT_EQ(press(shown, "Use provider default"), std::optional<M>(desktop::ResetDefaultBaseUrl{}));
    // The path is the one the fixture's constructor put in the snapshot, handed through unchanged.
    EXPECT_EQ(press(shown, "Open model registry"), std::optional<M>(desktop::OpenPath{"/agent/models.json"}));
}

TEST_F(ProviderConnection, PresetButtonsAndModelSuggestions) {
    // Must be set before app(), since the selected preset and the suggested models follow from the
    // default provider.
    snapshot.context.defaults.default_provider = "anthropic";
    DesktopApp state = app();
    // The padding is deliberate: the suggestion button is labelled without spaces, so it can be
    // marked as selected only if the draft is trimmed before the comparison.
    state.drafts.model_draft = " claude-opus-4-1 ";
    const auto view = group(state);
    const std::vector<std::string_view> labels{"Claude", "OpenAI", "Google Gemini", "Kimi / Moonshot", "DeepSeek",
                                               "Qwen", "OpenRouter", "Compatible Gateway", "Ollama", "LM Studio"};
    for (std::string_view label : labels) EXPECT_NE(find_button(view, label), nullptr) << label;
    EXPECT_EQ(kind_of(view, "Claude"), 0);
    EXPECT_EQ(kind_of(view, "OpenAI"), 1);
    EXPECT_EQ(press(view, "Claude"), std::optional<M>(desktop::ApplyDefaultProviderPreset{"anthropic"}))
        << "the selected preset can be picked again";
    EXPECT_EQ(press(view, "Ollama"), std::optional<M>(desktop::ApplyDefaultProviderPreset{"ollama"}));
    EXPECT_TRUE(shows(view, "Model suggestions"));
    EXPECT_EQ(kind_of(view, "claude-opus-4-1"), 0) << "the trimmed model draft is selected";
    EXPECT_EQ(kind_of(view, "claude-sonnet-4-6"), 1);
    EXPECT_EQ(press(view, "claude-sonnet-4-6"), std::optional<M>(desktop::UpdateDefaultModel{"claude-sonnet-4-6"}));
    // No base URL has been typed, so the address shown is the provider's own default.
    EXPECT_TRUE(shows(view, "https://api.anthropic.com/v1/messages"));
}

TEST_F(ProviderConnection, APresetKeyIsComparedExactly) {
    snapshot.context.defaults.default_provider = "anthropic";
    DesktopApp state = app();
    // Differs from the preset's key "anthropic" in case alone. As no case folding takes place, the
    // Claude button stays at kind 1.
    state.drafts.provider_preset_draft = "ANTHROPIC";
    const auto view = group(state);
    EXPECT_EQ(kind_of(view, "Claude"), 1);
}

TEST_F(ProviderConnection, AnUnknownProviderHasNoPresetSuggestionOrDefaultUrl) {
    snapshot.context.defaults.default_provider = "my-llm";
    snapshot.context.defaults.default_provider_preset = "";
    DesktopApp state = app();
    // A blank preset draft must not count as a choice, so together with the unknown provider no
    // preset has a reason to be selected.
    state.drafts.provider_preset_draft = " ";
    const auto view = group(state);
    EXPECT_FALSE(shows(view, "Model suggestions"));
    // Expecting 1 rather than "not 0" also shows that these buttons remain available, as kind_of
    // would give 255 for an absent one.
    for (const char* label : {"Claude", "OpenAI", "Compatible Gateway", "LM Studio"}) {
        EXPECT_EQ(kind_of(view, label), 1) << label;
    }
    EXPECT_TRUE(shows(view, "Not configured"));
    EXPECT_TRUE(shows(view, "Provider metadata has no default URL"));

    // Typing a URL is enough to replace "Not configured", and the surrounding spaces are dropped
    // from the effective address.
    state.drafts.base_url_draft = "  http://10.0.0.2:9000/v1 ";
    EXPECT_TRUE(shows(group(state), "http://10.0.0.2:9000/v1")) << "a typed URL is the effective one";
}

TEST_F(ProviderConnection, TheLastTestReportClosesTheGroup) {
    DesktopApp state = app();
    EXPECT_FALSE(shows(group(state), "Connection OK"));
    // This first report leaves status_code unset, which is what "No HTTP status" stands for. The
    // second sets 200 and must read "HTTP 200".
    desktop::DesktopConnectionReport report;
    report.kind = desktop::ConnectionReportKind::Error;
    report.summary = "Provider rejected the key";
    report.detail = "401 Unauthorized";
    report.endpoint = "https://api.openai.com/v1/models";
    report.provider = "openai";
    report.model = "gpt-5";
    state.connection_report = report;
    auto view = group(state);
    for (const char* text : {"Connection Failed", "Provider rejected the key", "https://api.openai.com/v1/models",
                             "openai / gpt-5", "No HTTP status", "401 Unauthorized"}) {
        EXPECT_TRUE(shows(view, text)) << text;
    }
    report.kind = desktop::ConnectionReportKind::Success;
    report.status_code = 200;
    // The state took a copy of the report, so the edited one has to be assigned again before the
    // group is rebuilt.
    state.connection_report = report;
    view = group(state);
    EXPECT_TRUE(shows(view, "Connection OK"));
    EXPECT_TRUE(shows(view, "HTTP 200"));
    // Guards the call to back() below, which is undefined on an empty vector.
    ASSERT_FALSE(view.get_if<ui::Column<M>>()->children.empty());
    // Identifies the report by its place and style: the last child of the column has to be a
    // container with the panel style.
    EXPECT_EQ(view.get_if<ui::Column<M>>()->children.back().get_if<ui::Container<M>>()->props.style,
              std::optional<ui::ContainerStyle>(ui::PanelStyle{}));
}

TEST_F(ProviderConnection, ChineseTexts) {
    // Goes into the snapshot before stored_key() builds the state, which is how the language
    // reaches the view.
    snapshot.context.defaults.desktop_language = "zh";
    const auto view = group(stored_key("sk-123456789"));
    for (const char* text : {"Provider 选择器", "Provider 标识", "模型 ID", "当前生效 API 地址", "API Key 状态",
                             "已保存在 auth.json (••••6789)", "已保存 ••••6789。需要替换时再粘贴新密钥。", "连接工具",
                             "显示密钥", "清除已保存密钥", "Provider 阵列"}) {
        EXPECT_TRUE(shows(view, text)) << text;
    }
    EXPECT_NE(find_input(view, "粘贴当前 Provider 的 API Key（留空则保留现状）"), nullptr);
}

}  // namespace provider_connection_test
