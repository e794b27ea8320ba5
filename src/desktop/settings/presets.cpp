/*
 * Appends the names of preset values to a string. Each overload supplies a table for its enum, and
 * one shared helper picks the entry.
 */
#include "desktop/settings/presets.hpp"

#include <array>
#include <string_view>

namespace desktop::settings {
namespace {

// The enumerator's number is the index, so a table must follow the declaration order in the
// header: Gemini is 3 and takes the fourth name. A value beyond the table makes at() throw
// std::out_of_range.
template <std::size_t N, class E>
void write_name(std::string& out, const std::array<std::string_view, N>& names, E value) {
    out += names.at(static_cast<std::size_t>(value));
}

}  // namespace

void write_debug(std::string& out, ProviderPreset value) {
    write_name(out, std::array<std::string_view, 4>{"Claude", "Gpt5", "OpenAiCompatible", "Gemini"}, value);
}

void write_debug(std::string& out, ZeroConfigPreset value) {
    write_name(out, std::array<std::string_view, 4>{"SafeLocal", "BalancedOperator", "ResearchDesk", "RemoteBridge"},
               value);
}

void write_debug(std::string& out, SkillCatalogPreset value) {
    write_name(out,
               std::array<std::string_view, 4>{"ShippedOnly", "GlobalCatalog", "ProjectCatalog", "HybridCatalog"},
               value);
}

void write_debug(std::string& out, LocalBridgeQuickAction value) {
    write_name(out, std::array<std::string_view, 2>{"EnableLoopback", "Disable"}, value);
}

void write_debug(std::string& out, SecurityPreset value) {
    write_name(out, std::array<std::string_view, 3>{"Safe", "Balanced", "Permissive"}, value);
}

}  // namespace desktop::settings
