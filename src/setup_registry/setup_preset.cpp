/*
 * Turns the embedded preset document into one lasting list and looks presets up in it by name. The
 * list and a parallel table of normalized names are each built on first use, and the table is
 * filled from the list, so positions match. The lookups return pointers into that list, which stay
 * valid while the program runs normally.
 */
#include "setup_registry/setup_preset.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <boost/pfr/core.hpp>

#include "config/provider_catalog.hpp"
#include "text/utf8.hpp"
#include "text/ascii_case.hpp"

namespace setup_registry {

// Stops the build when a member is added to SetupPreset without a matching JSON field, or the
// reverse. It compares counts only, not names.
static_assert(boost::pfr::tuple_size_v<SetupPreset> ==
              std::tuple_size_v<std::decay_t<decltype(json::Record<SetupPreset>::fields)>>);

std::expected<std::vector<SetupPreset>, json::Error> SetupPreset::parse_list(std::string_view text) {
    return json::from_json_str<std::vector<SetupPreset>>(text);
}

namespace {

// Trimmed of Unicode white space, ASCII letters lower-cased, other bytes unchanged.
std::string normalized(std::string_view text) {
    return text::ascii_lower(text::trim_unicode_space(text));
}

std::vector<SetupPreset> parse_builtin() {
    auto parsed = SetupPreset::parse_list(setup_presets_document());
    if (!parsed) {
        std::fprintf(stderr, "setup-presets.json must be valid: %s\n", parsed.error().to_string().c_str());
        std::abort();
    }
    return std::move(*parsed);
}

// Each built-in preset's id, runtime provider id and aliases, normalized once, in the order of
// presets().
const std::vector<std::vector<std::string>>& preset_names() {
    static const std::vector<std::vector<std::string>> names = [] {
        std::vector<std::vector<std::string>> all;
        for (const auto& preset : presets()) {
            std::vector<std::string> own{normalized(preset.id), normalized(preset.runtime_provider_id)};
            for (const auto& alias : preset.aliases) own.push_back(normalized(alias));
            all.push_back(std::move(own));
        }
        return all;
    }();
    return names;
}

// The first preset named `name` (with `first_run_only`, among the first-run presets only).
const SetupPreset* first_preset_named(std::string_view name, bool first_run_only) {
    // The key gets the same normalization as the table, so " OpenAI " and "openai" compare equal.
    const auto key = normalized(name);
    if (key.empty()) return nullptr;
    const auto& list = presets();
    const auto& names = preset_names();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (first_run_only && !list[i].first_wow) continue;
        // Presets are tried in document order with all their names together, so an alias of an
        // earlier preset wins over the id of a later one.
        if (std::ranges::find(names[i], key) != names[i].end()) return &list[i];
    }
    return nullptr;
}

}  // namespace

const std::vector<SetupPreset>& presets() {
    // Initialised once; concurrent first callers wait for it.
    static const std::vector<SetupPreset> list = parse_builtin();
    return list;
}

// A name the catalogue does not know is passed on as given, so a preset's own alias can still
// match.
const SetupPreset* find_setup_preset(std::string_view provider) {
    const auto* entry = config::lookup(provider);
    return find_setup_preset_for_id(entry ? entry->id : provider);
}

const SetupPreset* find_setup_preset_for_id(std::string_view catalogue_id) {
    return first_preset_named(catalogue_id, true);
}

const SetupPreset* find_preset_named(std::string_view name) { return first_preset_named(name, false); }

// Looks at ids alone, so a runtime provider id or an alias finds nothing here.
const SetupPreset* find_preset_by_id(std::string_view id) {
    const auto key = normalized(id);
    for (const auto& preset : presets())
        if (normalized(preset.id) == key) return &preset;
    return nullptr;
}

}  // namespace setup_registry
