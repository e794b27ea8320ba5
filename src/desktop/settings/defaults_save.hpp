#pragma once

// The save of the desktop defaults: settings.json, then the provider's models.json entry,
// then its API key in auth.json, each read back and verified before success is reported.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "desktop/settings/drafts.hpp"
#include "desktop/settings/save_outcome.hpp"
#include "desktop/settings/settings_paths.hpp"

namespace setup_registry {
struct SetupPreset;
}

namespace desktop::settings {

// The values one save writes, derived once from the drafts.
struct DefaultsPlan {
    std::string provider;                     // P: trimmed provider draft
    std::string model;                        // M
    std::string preset_key;                   // K: preset_key_of(P, preset draft)
    std::string canonical_id;                 // C: catalogue id of P, else P
    std::optional<std::string> custom_url;    // U: validated URL draft
    std::optional<std::string> base_url;      // B: U, else the provider's default
    std::optional<std::string> api_protocol;  // A: only with a provider
    std::string language;                     // L: written language
    std::string chosen_language;              // L0: the trimmed language draft
    std::string theme;                        // H: "light" or "dark"
    std::string starter_agent;                // T
    bool check_for_updates = true;            // F
    std::string api_key;                      // Y: trimmed key draft

    bool writes_key() const { return !provider.empty() && !api_key.empty(); }
};

// The plan, or the validation failure ("API URL must be …", "Gateway URL is required for
// this preset.").
std::expected<DefaultsPlan, std::string> plan_desktop_defaults(const DefaultsDrafts& drafts);

// The patch merged into the global settings.json for a plan.
nlohmann::json defaults_settings_patch(const DefaultsPlan& plan);

// Validates, writes the three files in order, verifies them and reports the first failure
// or the route summary. Nothing is rolled back after a partial write.
SaveOutcome save_desktop_defaults(const SettingsPaths& paths, const DefaultsDrafts& drafts);

// Reads the three files back and checks every value the plan wrote, in a fixed order.
// Empty on success, else the first failure text.
std::optional<std::string> verify_desktop_defaults(const SettingsPaths& paths,
                                                   const std::filesystem::path& settings_path,
                                                   const DefaultsPlan& plan);

// "Desktop defaults saved for {p} / {m}. Route: {…}." with " API key updated." when a key
// was written.
std::string route_summary_text(std::string_view provider, std::string_view model,
                               const std::optional<std::string>& base_url, bool key_written);

}  // namespace desktop::settings
