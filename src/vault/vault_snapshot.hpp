#pragma once

// A saved snapshot of a system: one JSON file in `.kivo/vault/<system id>/snapshots`.

#include <array>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "json/record.hpp"
#include "workspace/system_profile.hpp"

namespace vault {

enum class VaultSnapshotKind { Baseline, AutoCheckpoint, Manual, Milestone, PreMigration, PreExperiment };

// The word a display label uses: "baseline", "auto-checkpoint", "manual", "milestone",
// "pre-migration", "pre-experiment".
std::string_view label_word(VaultSnapshotKind kind);

// Eight flags carried with a snapshot; all required.
struct SnapshotScopes {
    bool system_config = false;
    bool team_blueprint = false;
    bool prompt_assignments = false;
    bool memory_stores = false;
    bool permissions = false;
    bool bindings = false;
    bool automations = false;
    bool artifact_index = false;
    bool operator==(const SnapshotScopes&) const = default;
};

struct VaultSnapshot {
    std::string id;
    std::string system_id;
    VaultSnapshotKind kind = VaultSnapshotKind::Baseline;
    std::optional<std::string> label;  // an empty text is a present label
    std::string created_at;            // never parsed; orders the list
    workspace::SystemProfile system;              // missing keys take a default system built at reading
    SnapshotScopes scopes;

    bool operator==(const VaultSnapshot&) const = default;

    // Reads one whole file text: an object (keys exact, unknown keys ignored, a field key
    // twice refused at every level) or exactly seven values by position.
    static std::expected<VaultSnapshot, json::Error> from_json_str(std::string_view text);

    // `label` when present (even empty); else "{word} ({id without its first 8 bytes})".
    // When byte 8 falls inside a character, that whole character is left out as well.
    std::string display_label() const;
};

}  // namespace vault

template <>
struct json::EnumNames<vault::VaultSnapshotKind> {
    static constexpr std::array<std::string_view, 6> names{"baseline",  "auto_checkpoint", "manual",
                                                           "milestone", "pre_migration",   "pre_experiment"};
};

template <>
struct json::Record<vault::SnapshotScopes> {
    using S = vault::SnapshotScopes;
    static constexpr std::string_view name = "SnapshotScopes";
    static constexpr auto fields = std::make_tuple(
        json::field("system_config", &S::system_config), json::field("team_blueprint", &S::team_blueprint),
        json::field("prompt_assignments", &S::prompt_assignments), json::field("memory_stores", &S::memory_stores),
        json::field("permissions", &S::permissions), json::field("bindings", &S::bindings),
        json::field("automations", &S::automations), json::field("artifact_index", &S::artifact_index));
};

template <>
struct json::Record<vault::VaultSnapshot> {
    using V = vault::VaultSnapshot;
    static constexpr std::string_view name = "VaultSnapshot";
    static constexpr auto fields = std::make_tuple(
        json::field("id", &V::id), json::field("system_id", &V::system_id), json::field("kind", &V::kind),
        json::field("label", &V::label), json::field("created_at", &V::created_at), json::field("system", &V::system),
        json::field("scopes", &V::scopes));
};
