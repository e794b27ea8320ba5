#include "setup_registry/setup_preset.hpp"

#include <cstdio>
#include <cstdlib>

#include <boost/pfr/core.hpp>

#include "config/provider_catalog.hpp"
#include "text/utf8.hpp"

namespace setup_registry {

static_assert(boost::pfr::tuple_size_v<SetupPreset> ==
              std::tuple_size_v<std::decay_t<decltype(json::Record<SetupPreset>::fields)>>);

std::expected<std::vector<SetupPreset>, json::Error> SetupPreset::parse_list(std::string_view text) {
    return json::from_json_str<std::vector<SetupPreset>>(text);
}

namespace {

// Trimmed of Unicode white space, ASCII letters lower-cased, other bytes unchanged.
std::string normalized(std::string_view text) {
    std::string out(text::trim_unicode_space(text));
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::vector<SetupPreset> parse_builtin() {
    auto parsed = SetupPreset::parse_list(setup_presets_document());
    if (!parsed) {
        std::fprintf(stderr, "setup-presets.json must be valid: %s\n", parsed.error().to_string().c_str());
        std::abort();
    }
    return std::move(*parsed);
}

bool names_preset(const SetupPreset& preset, const std::string& key) {
    if (normalized(preset.runtime_provider_id) == key || normalized(preset.id) == key) return true;
    for (const auto& alias : preset.aliases)
        if (normalized(alias) == key) return true;
    return false;
}

}  // namespace

const std::vector<SetupPreset>& presets() {
    // Initialised once; concurrent first callers wait for it.
    static const std::vector<SetupPreset> list = parse_builtin();
    return list;
}

const SetupPreset* find_setup_preset(std::string_view provider) {
    const auto* entry = config::lookup(provider);
    return find_setup_preset_for_id(entry ? entry->id : provider);
}

const SetupPreset* find_setup_preset_for_id(std::string_view catalogue_id) {
    const auto key = normalized(catalogue_id);
    for (const auto& preset : presets())
        if (preset.first_wow && names_preset(preset, key)) return &preset;
    return nullptr;
}

const SetupPreset* find_preset_by_id(std::string_view id) {
    const auto key = normalized(id);
    for (const auto& preset : presets())
        if (normalized(preset.id) == key) return &preset;
    return nullptr;
}

}  // namespace setup_registry
