/*
 * Parses snapshots through their field table and builds the text that names them, falling back on
 * kind and id when no label is set.
 */
#include "vault/vault_snapshot.hpp"

#include <fmt/format.h>

#include "text/utf8.hpp"

namespace vault {

std::string_view label_word(VaultSnapshotKind kind) {
    // Indexed by the enumerator's value, so the order must follow the enum. These words have
    // hyphens where the JSON names have underscores.
    static constexpr std::array<std::string_view, 6> kWords{"baseline",  "auto-checkpoint", "manual",
                                                            "milestone", "pre-migration",   "pre-experiment"};
    return kWords[static_cast<std::size_t>(kind)];
}

std::expected<VaultSnapshot, json::Error> VaultSnapshot::from_json_str(std::string_view text) {
    return json::from_json_str<VaultSnapshot>(text);
}

std::string VaultSnapshot::display_label() const {
    if (label) return *label;
    // A manual snapshot with id "20240101abcd" and no label gives "manual (abcd)".
    return fmt::format("{} ({})", label_word(kind), std::string_view(id).substr(text::boundary_at_or_after(id, 8)));
}

}  // namespace vault
