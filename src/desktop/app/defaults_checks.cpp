#include "desktop/app/defaults_checks.hpp"

#include "config/provider_catalog.hpp"
#include "desktop/common/text.hpp"
#include "desktop/model/snapshot.hpp"
#include "desktop/settings/provider_routes.hpp"

namespace desktop::settings {
namespace {

std::string trimmed(std::string_view value) { return std::string(desktop::trim(value)); }

std::string draft_or_saved(std::string_view draft, std::string_view saved) {
    const std::string_view chosen = desktop::trim(draft);
    return std::string(chosen.empty() ? desktop::trim(saved) : chosen);
}

}  // namespace

std::string effective_api_url(const DesktopApp& app) {
    const DesktopDrafts& d = app.drafts;
    const DesktopDefaultsState& saved = app.snapshot->context.defaults;
    if (std::string typed = trimmed(d.base_url_draft); !typed.empty()) return typed;
    const std::string provider = draft_or_saved(d.provider_draft, saved.default_provider);
    const std::string saved_provider = trimmed(saved.default_provider);
    if (!provider.empty() && !saved_provider.empty() &&
        !config::equals_ignore_ascii_case(provider, saved_provider)) {
        return {};
    }
    const std::string preset = draft_or_saved(d.provider_preset_draft, saved.default_provider_preset);
    if (runtime_provider_id(provider, preset) == runtime_provider_id(saved_provider, saved.default_provider_preset)) {
        return trimmed(saved.default_base_url);
    }
    return {};
}

bool defaults_draft_dirty(const DesktopApp& app) {
    const DesktopDrafts& d = app.drafts;
    const DesktopDefaultsState& saved = app.snapshot->context.defaults;
    if (runtime_provider_id(trimmed(d.provider_draft), trimmed(d.provider_preset_draft)) !=
        runtime_provider_id(trimmed(saved.default_provider), trimmed(saved.default_provider_preset))) {
        return true;
    }
    const std::pair<std::string_view, std::string_view> pairs[] = {
        {d.provider_draft, saved.default_provider},   {d.model_draft, saved.default_model},
        {d.base_url_draft, saved.default_base_url},   {d.starter_agent_draft, saved.starter_agent},
        {d.language_draft, saved.desktop_language},   {d.theme_draft, saved.desktop_theme},
    };
    for (const auto& [edited, stored] : pairs)
        if (desktop::trim(edited) != desktop::trim(stored)) return true;
    return d.check_for_updates != saved.check_for_updates || !desktop::is_blank(d.api_key_draft);
}

}  // namespace desktop::settings
