/*
 * Resolves the settings drafts against the saved defaults without changing either. edited_route
 * works out the provider, preset, model and URL in effect, and defaults_draft_dirty tells whether
 * there is anything to save. The route comes first, because the dirty check starts from the key
 * comparison stored in it; a route made before a later edit no longer matches the drafts.
 */
#include "desktop/app/defaults_checks.hpp"

#include "config/provider_catalog.hpp"
#include "desktop/common/text.hpp"
#include "desktop/model/snapshot.hpp"
#include "desktop/settings/provider_routes.hpp"

namespace desktop::settings {

EditedRoute edited_route(const DesktopApp& app) {
    const DesktopDrafts& d = app.drafts;
    const DesktopDefaultsState& saved = app.snapshot->context.defaults;
    const ProviderId saved_provider(saved.default_provider);
    const std::string saved_key = preset_key_of(saved_provider, saved.default_provider_preset);
    const bool provider_typed = !desktop::is_blank(d.provider_draft);
    const bool preset_typed = !desktop::is_blank(d.provider_preset_draft);

    EditedRoute route;
    route.provider = provider_typed ? ProviderId(d.provider_draft) : saved_provider;
    route.preset_key = preset_key_of(route.provider, draft_or_saved(d.provider_preset_draft, saved.default_provider_preset));
    route.preset = setup_preset_for_provider(route.provider, route.preset_key);
    route.model = std::string(draft_or_saved(d.model_draft, saved.default_model));

    const auto& name = route.provider.name();
    // A typed URL wins. The saved one needs both a matching provider and a matching preset key:
    // with "abc" saved, a draft of "ABC" keeps it, while "xyz" leaves api_url empty.
    if (const auto typed = desktop::trim(d.base_url_draft); !typed.empty()) {
        route.api_url = std::string(typed);
    } else if ((name.empty() || saved_provider.empty() ||
                config::equals_ignore_ascii_case(name, saved_provider.name())) &&
               route.preset_key == saved_key) {
        route.api_url = std::string(desktop::trim(saved.default_base_url));
    }

    // The drafts alone: a blank provider draft is no provider, a blank preset draft no key.
    const std::string drafts_key = provider_typed && preset_typed
                                       ? route.preset_key
                                       : preset_key_of(provider_typed ? route.provider : ProviderId(),
                                                       d.provider_preset_draft);
    // Blank drafts do not fall back here as they do for route.preset_key, so emptying the provider
    // field can count as a change.
    route.preset_key_changed = drafts_key != saved_key;
    return route;
}

bool defaults_draft_dirty(const DesktopApp& app, const EditedRoute& route) {
    if (route.preset_key_changed) return true;
    const DesktopDrafts& d = app.drafts;
    const DesktopDefaultsState& saved = app.snapshot->context.defaults;
    const std::pair<std::string_view, std::string_view> pairs[] = {
        {d.provider_draft, saved.default_provider},   {d.model_draft, saved.default_model},
        {d.base_url_draft, saved.default_base_url},   {d.starter_agent_draft, saved.starter_agent},
        {d.language_draft, saved.desktop_language},   {d.theme_draft, saved.desktop_theme},
    };
    // Ends are trimmed, so " dark " equals "dark", but a blank draft differs from a stored value
    // even where edited_route would fall back to it.
    for (const auto& [edited, stored] : pairs)
        if (desktop::trim(edited) != desktop::trim(stored)) return true;
    // The key draft has no saved text to compare with here, so any non-blank key is an edit.
    return d.check_for_updates != saved.check_for_updates || !desktop::is_blank(d.api_key_draft);
}

}  // namespace desktop::settings
