/*
 * Finds catalogue rows by name with a linear scan, and labels provider kinds.
 */
#include "config/provider_catalog.hpp"

#include <algorithm>
#include <string>

#include "text/utf8.hpp"

namespace config {

const ProviderCatalogEntry* find_entry(std::string_view name) {
    for (const auto& entry : entries()) {
        // A row's id and aliases are both tried before the next row, so an earlier row's alias
        // beats a later row's id.
        if (equals_ignore_ascii_case(entry.id, name)) return &entry;
        for (auto alias : entry.aliases)
            if (equals_ignore_ascii_case(alias, name)) return &entry;
    }
    return nullptr;
}

const ProviderCatalogEntry* lookup(std::string_view name) {
    const auto trimmed = text::trim_unicode_space(name);
    if (trimmed.empty()) return nullptr;
    if (const auto* entry = find_entry(trimmed)) return entry;
    // Without "_" the second scan would only repeat the first.
    if (trimmed.find('_') == std::string_view::npos) return nullptr;
    // "Open_Router" becomes "Open-Router", which matches the alias "open-router" of openrouter.
    std::string hyphenated(trimmed);
    std::replace(hyphenated.begin(), hyphenated.end(), '_', '-');
    return find_entry(hyphenated);
}

std::string_view kind_label(ProviderKind kind, bool chinese) {
    switch (kind) {
        case ProviderKind::BuiltInNative: return chinese ? "原生内建" : "Built-in native";
        case ProviderKind::OpenAiCompatible: return chinese ? "OpenAI 兼容" : "OpenAI-compatible";
        case ProviderKind::AdapterRequired: return chinese ? "需要适配器" : "Adapter required";
    }
    // Reached only by a value outside the enumerators.
    return {};
}

}  // namespace config
