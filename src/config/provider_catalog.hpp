#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

#include "text/ascii_case.hpp"

namespace config {

// The built-in table of the 90 model providers the system knows by name. The data is
// constant and lives as long as the program; lookups are safe from any thread.

enum class InputKind : std::uint8_t { Text = 0, Image = 1 };

enum class ProviderKind : std::uint8_t {
    BuiltInNative = 0,
    OpenAiCompatible = 1,
    AdapterRequired = 2,
};

// A short constant list of texts (aliases, key variables) held inline in a row.
template <std::size_t N>
class StaticNames {
public:
    constexpr StaticNames() = default;
    constexpr StaticNames(std::initializer_list<std::string_view> names) {
        for (auto name : names) items_[count_++] = name;
    }
    constexpr std::span<const std::string_view> view() const { return {items_.data(), count_}; }
    constexpr std::size_t size() const { return count_; }
    constexpr bool empty() const { return count_ == 0; }
    constexpr auto begin() const { return items_.begin(); }
    constexpr auto end() const { return items_.begin() + static_cast<std::ptrdiff_t>(count_); }
    constexpr std::string_view operator[](std::size_t i) const { return items_[i]; }

private:
    std::array<std::string_view, N> items_{};
    std::size_t count_ = 0;
};

// A provider's default route.
struct ProviderRoute {
    std::string_view api_protocol;
    // Empty when the URL depends on the user's project or region; "{…}" parts are
    // placeholders the user's configuration fills.
    std::string_view base_url;
    std::span<const InputKind> input_kinds;
    std::uint32_t context_window = 0;
    std::uint32_t max_output_tokens = 0;
    // The key goes in "Authorization: Bearer {}"; clear means the protocol's own scheme.
    bool bearer_auth = false;
    // The provider reports token usage in streamed responses; nothing in the desktop reads it.
    bool stream_usage = false;
};

// One row of the catalogue.
struct ProviderCatalogEntry {
    std::string_view id;  // lower-case ASCII, digits and "-"
    std::string_view display_name;
    StaticNames<3> aliases;
    StaticNames<6> auth_env_keys;  // in order of preference
    ProviderKind kind = ProviderKind::OpenAiCompatible;
    std::optional<ProviderRoute> route;  // none for adapter-managed providers
};

// All rows in table order (the lookup's order).
std::span<const ProviderCatalogEntry> entries();

// The first row whose id or one of whose aliases equals `name` ignoring ASCII case.
const ProviderCatalogEntry* find_entry(std::string_view name);

// The row for `name` after trimming Unicode white space; when none matches and the
// name holds "_", one more scan with every "_" read as "-". Null for a blank name or
// no match. Never fails.
const ProviderCatalogEntry* lookup(std::string_view name);

// The label the settings view shows for a kind.
std::string_view kind_label(ProviderKind kind, bool chinese);

// Equal texts ignoring ASCII case (other bytes compare exactly).
using text::equals_ignore_ascii_case;

}  // namespace config
