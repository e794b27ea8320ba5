#pragma once

// Which agent profile, provider and model a prompt runs with, and how a provider name maps
// to a setup preset and a base URL. Pure reads of the state (and of models.json for the
// saved base URL).

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/agent/prompt_route.hpp"
#include "desktop/app/app_state.hpp"
#include "desktop/settings/provider_routes.hpp"
#include "setup_registry/setup_preset.hpp"

namespace desktop {

// The profile of the selected lane; else the starter agent's (draft, then saved), else the
// first profile; none without profiles.
const AgentProfileSummary* selected_agent_choice(const DesktopApp& app);

// The route of a new session: an "override" profile's own provider and model where it has
// them, else the drafts, else the saved defaults (all trimmed); none when the provider or
// the model is empty. The profile is the choice's id, or "main".
std::optional<PromptRoute> effective_route(const DesktopApp& app);

// The first listed row whose path equals the selected session byte for byte; none without one.
const SessionRow* selected_session_row(const DesktopApp& app);

// The provider and model recorded for the selected session (its row, else its transcript)
// with the row's agent profile or "main"; none without a selection or when either is blank.
std::optional<PromptRoute> selected_session_route(const DesktopApp& app);

// The selected session's route, else the effective route.
std::optional<PromptRoute> credential_route(const DesktopApp& app);

// Succeeds when the route's trimmed provider has a usable credential. Errors:
// "Configure the default profile runtime in Settings before starting a new session" (no
// route), "Configured runtime {} / {} has no usable API key in the desktop auth store".
std::expected<void, std::string> require_default_runtime(const std::optional<PromptRoute>& route,
                                                         const CredentialIndex& credentials);

// `require_default_runtime` of the effective route.
std::expected<void, std::string> new_session_route(const DesktopApp& app);

// Whether the selected session runs another provider or model than a new session would
// (false when either route is absent; profiles are not compared).
bool route_differs_from_defaults(const DesktopApp& app);

// The base URL models.json held for the provider when the snapshot was loaded.
std::optional<std::string> saved_base_url(const DesktopContext& context, const ProviderId& provider);

// A saved base URL; else the preset's API base URL; else the catalogue's default base URL
// of a provider it routes itself. Never a default for "openai".
std::optional<std::string> apply_provider_defaults(const std::optional<std::string>& saved, const setup_registry::SetupPreset* preset,
                                                   const ProviderId& provider);

}  // namespace desktop
