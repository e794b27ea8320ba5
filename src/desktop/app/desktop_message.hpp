#pragma once

#include <string>
#include <variant>

#include "desktop/app/agent_profile_messages.hpp"
#include "desktop/app/bridge_messages.hpp"
#include "desktop/app/channel_messages.hpp"
#include "desktop/app/chat_messages.hpp"
#include "desktop/app/defaults_messages.hpp"
#include "desktop/app/navigation_messages.hpp"
#include "desktop/app/refresh_messages.hpp"
#include "desktop/app/security_messages.hpp"
#include "desktop/app/session_command_messages.hpp"
#include "desktop/app/settings_save_messages.hpp"
#include "desktop/app/skill_messages.hpp"
#include "desktop/app/utility_messages.hpp"
#include "desktop/app/verification_messages.hpp"

// Every event that reaches DesktopApp::update: what a user did in a view or what a background
// task finished with. Each alternative is a small struct declared by its feature's
// *_messages.hpp; this header only gathers them, in their fixed order. Messages are plain
// values: copyable and comparable.

namespace desktop {

using DesktopMessageVariant = std::variant<
    ToggleSidebar,  // 0
    ToggleChatInspector,  // 1
    SelectTab,  // 2
    SelectControlSection,  // 3
    OpenControlSection,  // 4
    SelectControlSystem,  // 5
    SelectControlMemoryPartition,  // 6
    SelectSession,  // 7
    ClearSelectedSession,  // 8
    SelectSessionAgentLane,  // 9
    UpdateSessionFilter,  // 10
    ClearSessionFilter,  // 11
    FocusWorkspace,  // 12
    ClearWorkspaceFocus,  // 13
    UpdateChatPrompt,  // 14
    UpdateChatAttachmentInput,  // 15
    AddChatAttachmentPath,  // 16
    RemoveChatAttachment,  // 17
    ClearChatComposer,  // 18
    UpdateChatCredential,  // 19
    ToggleChatCredentialMask,  // 20
    SendChatPrompt,  // 21
    RetryFailedChatPrompt,  // 22
    RetryUnansweredChatPrompt,  // 23
    ChatPromptFinished,  // 24
    SaveChatCredential,  // 25
    ChatCredentialFinished,  // 26
    UpdateSessionName,  // 27
    SaveSessionName,  // 28
    SessionNameFinished,  // 29
    CreateFreshSession,  // 30
    FreshSessionFinished,  // 31
    SelectAgentProfile,  // 32
    SelectChannelBinding,  // 33
    RequestRefresh,  // 34
    SnapshotLoaded,  // 35
    UpdateDefaultProvider,  // 36
    UpdateDefaultModel,  // 37
    UpdateDefaultBaseUrl,  // 38
    UpdateDefaultApiKey,  // 39
    ToggleDefaultApiKeyMask,  // 40
    ResetDefaultBaseUrl,  // 41
    ApplyDefaultProviderPreset,  // 42
    TestDesktopConnection,  // 43
    DesktopConnectionTested,  // 44
    ForgetDefaultCredential,  // 45
    DefaultCredentialForgotten,  // 46
    UpdateStarterAgent,  // 47
    UpdateDesktopLanguage,  // 48
    UpdateDesktopTheme,  // 49
    ToggleCheckForUpdates,  // 50
    SaveDesktopDefaults,  // 51
    ApplyDefaultRuntimePreset,  // 52
    ApplyZeroConfigPreset,  // 53
    PersistStarterAgent,  // 54
    PersistDesktopLanguage,  // 55
    PersistDesktopTheme,  // 56
    UpdateAgentDisplayName,  // 57
    UpdateAgentDescription,  // 58
    SetAgentModeFollowMain,  // 59
    SetAgentModeOverride,  // 60
    UpdateAgentProvider,  // 61
    UpdateAgentModel,  // 62
    UpdateAgentSkills,  // 63
    UpdateAgentPrompts,  // 64
    SaveAgentProfile,  // 65
    UpdateCustomAgentId,  // 66
    CreateAgentProfile,  // 67
    ResetAgentProfile,  // 68
    ToggleChannelEnabled,  // 69
    UpdateChannelAgentProfile,  // 70
    UpdateChannelField,  // 71
    ToggleChannelField,  // 72
    SaveChannelBinding,  // 73
    ResetChannelBinding,  // 74
    ToggleSkillCommands,  // 75
    UpdateGlobalSkillPaths,  // 76
    UpdateProjectSkillPaths,  // 77
    SaveSkillSettings,  // 78
    ApplySkillPreset,  // 79
    ToggleLocalBridgeEnabled,  // 80
    UpdateLocalBridgePort,  // 81
    UpdateLocalBridgeControlPlaneUrl,  // 82
    UpdateLocalBridgeDeviceLabel,  // 83
    SaveLocalBridgeSettings,  // 84
    ApplyLocalBridgeQuickAction,  // 85
    UpdateSecurityProfile,  // 86
    ToggleSecurityDefaultPermissive,  // 87
    ToggleSecurityAllowDangerous,  // 88
    UpdateSandboxMode,  // 89
    ToggleBrowserAutomation,  // 90
    ToggleConflictGuard,  // 91
    UpdateScopedDirectories,  // 92
    SaveSecuritySettings,  // 93
    ApplySecurityPreset,  // 94
    ApplyGatewayPreset,  // 95
    UpdateGatewayCustomUrl,  // 96
    ToggleGatewayAdvanced,  // 97
    RunGatewayHealthCheck,  // 98
    CopyGatewayConfig,  // 99
    CopyGatewayToken,  // 100
    RotateGatewayToken,  // 101
    RequestVerificationRecommendation,  // 102
    VerificationRecommendationLoaded,  // 103
    CopyVerificationCommand,  // 104
    CopyText,  // 105
    OpenPath,  // 106
    TranscriptLoaded,  // 107
    WorkspaceTrustLoaded,  // 108
    TrustWorkspace,  // 109
    DismissWorkspaceTrust,  // 110
    SettingsSaved,  // 111
    PathOpened,  // 112
    ClipboardWritten,  // 113
    ChatPromptComposed>;  // 114

// A named type rather than an alias, with its copy, move, destruction and comparison compiled
// once in desktop_message.cpp: templates over the message then carry this short name, and the
// variant's per-alternative tables are not instantiated again in every view.
struct DesktopMessage : DesktopMessageVariant {
    using DesktopMessageVariant::DesktopMessageVariant;
    DesktopMessage();
    DesktopMessage(const DesktopMessage&);
    DesktopMessage(DesktopMessage&&) noexcept;
    DesktopMessage& operator=(const DesktopMessage&);
    DesktopMessage& operator=(DesktopMessage&&) noexcept;
    ~DesktopMessage();
    friend bool operator==(const DesktopMessage&, const DesktopMessage&);
};

inline constexpr std::size_t DESKTOP_MESSAGE_COUNT = std::variant_size_v<DesktopMessageVariant>;
static_assert(DESKTOP_MESSAGE_COUNT == 115);

// The debug form: the alternative's name, then its payload values in parentheses, e.g.
// UpdateChannelField("token", "abc"). Secret texts (typed API keys) are shown as <redacted>.
std::string debug_form(const DesktopMessage& message);

// Input callbacks: plain constructors from a widget's new value, so a view can hand
// `&text_message<UpdateChatPrompt>` to a text input and a test can compare and call it.
template <class M>
DesktopMessage text_message(std::string text) {
    return M{std::move(text)};
}

template <class M>
DesktopMessage flag_message(bool value) {
    return M{value};
}

// Keyed form for the messages that also carry a field id.
template <class M, class V>
DesktopMessage keyed_message(const std::string& key, V value) {
    return M{key, std::move(value)};
}

}  // namespace desktop
