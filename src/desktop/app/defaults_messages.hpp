/*
 * Plain values that carry user actions on the desktop defaults, and the results of the connection
 * test and the key removal, to the handle overload for their type. Some only change drafts, some
 * start a save or a task, and the two result messages close what a task began. message_form prints
 * name and then the fields in declaration order, so adding or reordering fields changes the debug
 * text, and the defaulted comparison covers every field.
 */
#pragma once

// Messages: The desktop defaults of the Settings tab, their presets and the saves at once.

#include <expected>
#include <string>
#include <string_view>

#include "desktop/app/presets.hpp"
#include "desktop/app/task_results.hpp"

namespace desktop {

// Replaces more than its own draft: the handler also sets the preset and base URL drafts and
// empties the key draft.
struct UpdateDefaultProvider {
    static constexpr std::string_view name = "UpdateDefaultProvider";
    std::string text;
    bool operator==(const UpdateDefaultProvider&) const = default;
};

struct UpdateDefaultModel {
    static constexpr std::string_view name = "UpdateDefaultModel";
    std::string text;
    bool operator==(const UpdateDefaultModel&) const = default;
};

struct UpdateDefaultBaseUrl {
    static constexpr std::string_view name = "UpdateDefaultBaseUrl";
    std::string text;
    bool operator==(const UpdateDefaultBaseUrl&) const = default;
};

// message_form looks for the presence of the secret member, not its value, and prints
// UpdateDefaultApiKey(<redacted>). Removing the member would put the typed key into the debug
// text.
struct UpdateDefaultApiKey {
    static constexpr std::string_view name = "UpdateDefaultApiKey";
    static constexpr bool secret = true;  // the debug form hides the text
    std::string text;
    bool operator==(const UpdateDefaultApiKey&) const = default;
};

struct ToggleDefaultApiKeyMask {
    static constexpr std::string_view name = "ToggleDefaultApiKeyMask";
    bool operator==(const ToggleDefaultApiKeyMask&) const = default;
};

// The handler empties the URL draft, after which edited_route uses the saved URL if provider and
// preset key still match, else none.
struct ResetDefaultBaseUrl {
    static constexpr std::string_view name = "ResetDefaultBaseUrl";
    bool operator==(const ResetDefaultBaseUrl&) const = default;
};

// preset_id may name a preset or a provider. Handling it only fills drafts; nothing is saved yet.
struct ApplyDefaultProviderPreset {
    static constexpr std::string_view name = "ApplyDefaultProviderPreset";
    std::string preset_id;
    bool operator==(const ApplyDefaultProviderPreset&) const = default;
};

struct TestDesktopConnection {
    static constexpr std::string_view name = "TestDesktopConnection";
    bool operator==(const TestDesktopConnection&) const = default;
};

// Answers TestDesktopConnection. Its arrival clears the in-flight flag, so it is needed after a
// failed test too.
struct DesktopConnectionTested {
    static constexpr std::string_view name = "DesktopConnectionTested";
    DesktopConnectionReport report;
    bool operator==(const DesktopConnectionTested&) const = default;
};

struct ForgetDefaultCredential {
    static constexpr std::string_view name = "ForgetDefaultCredential";
    bool operator==(const ForgetDefaultCredential&) const = default;
};

// Both sides hold text to show: the status on success, the error otherwise.
struct DefaultCredentialForgotten {
    static constexpr std::string_view name = "DefaultCredentialForgotten";
    std::expected<std::string, std::string> result;
    bool operator==(const DefaultCredentialForgotten&) const = default;
};

struct UpdateStarterAgent {
    static constexpr std::string_view name = "UpdateStarterAgent";
    std::string text;
    bool operator==(const UpdateStarterAgent&) const = default;
};

struct UpdateDesktopLanguage {
    static constexpr std::string_view name = "UpdateDesktopLanguage";
    std::string text;
    bool operator==(const UpdateDesktopLanguage&) const = default;
};

struct UpdateDesktopTheme {
    static constexpr std::string_view name = "UpdateDesktopTheme";
    std::string text;
    bool operator==(const UpdateDesktopTheme&) const = default;
};

// enabled is the new setting, not a request to flip it as in ToggleDefaultApiKeyMask, so handling
// it twice gives the same draft.
struct ToggleCheckForUpdates {
    static constexpr std::string_view name = "ToggleCheckForUpdates";
    bool enabled = false;
    bool operator==(const ToggleCheckForUpdates&) const = default;
};

struct SaveDesktopDefaults {
    static constexpr std::string_view name = "SaveDesktopDefaults";
    bool operator==(const SaveDesktopDefaults&) const = default;
};

// Unlike ApplyDefaultProviderPreset, this fills the drafts and starts a save in one step.
struct ApplyDefaultRuntimePreset {
    static constexpr std::string_view name = "ApplyDefaultRuntimePreset";
    ProviderPreset preset{};
    bool operator==(const ApplyDefaultRuntimePreset&) const = default;
};

struct ApplyZeroConfigPreset {
    static constexpr std::string_view name = "ApplyZeroConfigPreset";
    ZeroConfigPreset preset{};
    bool operator==(const ApplyZeroConfigPreset&) const = default;
};

// The Persist messages save the value they carry, not the draft of the same field.
struct PersistStarterAgent {
    static constexpr std::string_view name = "PersistStarterAgent";
    std::string profile_id;
    bool operator==(const PersistStarterAgent&) const = default;
};

struct PersistDesktopLanguage {
    static constexpr std::string_view name = "PersistDesktopLanguage";
    std::string language;
    bool operator==(const PersistDesktopLanguage&) const = default;
};

struct PersistDesktopTheme {
    static constexpr std::string_view name = "PersistDesktopTheme";
    std::string theme;
    bool operator==(const PersistDesktopTheme&) const = default;
};

}  // namespace desktop
