/*
 * Pins the order of the DesktopMessage variant, its debug text and the helpers that build messages
 * from input callbacks. The index checks catch an alternative inserted or moved by accident. The
 * debug checks compare whole strings, so quoting, nested results and optional values are covered
 * together, and typed keys must come out redacted.
 */
#include <gtest/gtest.h>

#include "desktop/app/desktop_app.hpp"

namespace desktop {
namespace {

TEST(DesktopMessage, HasItsAlternativesInOrder) {
    // Indexes start at zero, so 115 alternatives end at 114. A new alternative changes the count,
    // and placing it before the end also shifts the index of each one after it.
    EXPECT_EQ(DESKTOP_MESSAGE_COUNT, 115u);
    EXPECT_EQ(DesktopMessage(ToggleSidebar{}).index(), 0u);
    EXPECT_EQ(DesktopMessage(SnapshotLoaded{}).index(), 35u);
    EXPECT_EQ(DesktopMessage(ToggleCheckForUpdates{}).index(), 50u);
    EXPECT_EQ(DesktopMessage(RotateGatewayToken{}).index(), 101u);
    EXPECT_EQ(DesktopMessage(OpenPath{}).index(), 106u);
    EXPECT_EQ(DesktopMessage(TranscriptLoaded{}).index(), 107u);
    EXPECT_EQ(DesktopMessage(DismissWorkspaceTrust{}).index(), 110u);
    EXPECT_EQ(DesktopMessage(SettingsSaved{}).index(), 111u);
    EXPECT_EQ(DesktopMessage(PathOpened{}).index(), 112u);
    EXPECT_EQ(DesktopMessage(ClipboardWritten{}).index(), 113u);
    EXPECT_EQ(DesktopMessage(ChatPromptComposed{}).index(), 114u);
}

TEST(DesktopMessage, DebugFormNamesTheVariantAndItsPayload) {
    struct Case {
        DesktopMessage message;
        std::string form;
    };
    // Expected forms are mostly raw strings, so a backslash in them is a real character of the
    // output: the value a"b prints as "a\"b", and a line break prints as backslash and n. Results
    // print as Ok or Err, optionals as Some or None, and enums by the name of their value.
    const Case cases[] = {
        {ToggleSidebar{}, "ToggleSidebar"},
        {SettingsSaved{settings::SaveOutcome::err("locked"), std::string("p")}, R"(SettingsSaved(Err("locked"), Some("p")))"},
        {UpdateChannelField{"bot_token", "a\"b"}, R"(UpdateChannelField("bot_token", "a\"b"))"},
        {ToggleChannelField{"enabled", true}, R"(ToggleChannelField("enabled", true))"},
        {SelectTab{Tab::Settings}, "SelectTab(Settings)"},
        {RemoveChatAttachment{3}, "RemoveChatAttachment(3)"},
        {ApplyGatewayPreset{GatewayPreset::LocalOnly}, "ApplyGatewayPreset(LocalOnly)"},
        {ApplyZeroConfigPreset{ZeroConfigPreset::RemoteBridge}, "ApplyZeroConfigPreset(RemoteBridge)"},
        {SelectControlMemoryPartition{workspace::MemoryEntryKind::BrandStyle}, "SelectControlMemoryPartition(BrandStyle)"},
        {SessionNameFinished{std::unexpected(std::string("boom"))}, R"(SessionNameFinished(Err("boom")))"},
        {ChatPromptFinished{RpcPromptAccepted{"hi", true, "/s/a.jsonl", std::nullopt}},
         R"(ChatPromptFinished(Ok(RpcPromptAccepted { prompt: "hi", created_new_session: true, session_path: Some("/s/a.jsonl"), session_id: None })))"},
        {VerificationRecommendationLoaded{VerifyProfileRecommendation{"s", "smoke", {"a.cpp"}, "why"}},
         R"(VerificationRecommendationLoaded(Ok(VerifyProfileRecommendation { schema: "s", profile: "smoke", trigger_files: ["a.cpp"], reason: "why" })))"},
        {OpenPath{"line\nbreak"}, R"(OpenPath("line\nbreak"))"},
        {ChatPromptComposed{"text", std::nullopt, PromptRoute{"main", "openai", "gpt-5"}},
         R"(ChatPromptComposed(Ok("text"), None, Some(PromptRoute { agent_profile: "main", provider: "openai", model: "gpt-5" })))"},
        {ChatPromptComposed{std::unexpected(std::string("Could not read attachment /a: gone")), "/s/a.jsonl", std::nullopt},
         R"(ChatPromptComposed(Err("Could not read attachment /a: gone"), Some("/s/a.jsonl"), None))"},
    };
    for (const Case& c : cases) EXPECT_EQ(debug_form(c.message), c.form);
}

TEST(DesktopMessage, DebugFormNeverShowsATypedKey) {
    // The payload is replaced as a whole, so neither the key's prefix nor its length shows in the
    // debug text. A new message that carries a key needs the same treatment and a line here.
    EXPECT_EQ(debug_form(UpdateChatCredential{"sk-secret"}), "UpdateChatCredential(<redacted>)");
    EXPECT_EQ(debug_form(UpdateDefaultApiKey{"sk-secret"}), "UpdateDefaultApiKey(<redacted>)");
}

TEST(DesktopMessage, InputCallbacksAreComparableConstructors) {
    // Each instantiation is a plain function without captured state, so its address can be stored
    // and compared, which a std::function does not allow. Called, it wraps the input in the
    // message named by the template argument.
    auto prompt = &text_message<UpdateChatPrompt>;
    EXPECT_EQ(prompt("hello"), DesktopMessage(UpdateChatPrompt{"hello"}));
    EXPECT_EQ((&flag_message<ToggleCheckForUpdates>)(true), DesktopMessage(ToggleCheckForUpdates{true}));
    EXPECT_EQ((keyed_message<UpdateChannelField, std::string>("token", "x")),
              DesktopMessage(UpdateChannelField{"token", "x"}));
}

}  // namespace
}  // namespace desktop
