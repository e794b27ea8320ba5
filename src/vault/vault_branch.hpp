#pragma once

// A branch of a system started from a snapshot: one JSON file in
// `.kivo/vault/<system id>/branches`.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "json/record.hpp"

namespace vault {

struct VaultBranch {
    std::string id;
    std::string system_id;
    std::string name;
    std::string parent_snapshot_id;
    std::string created_at;  // never parsed
    std::optional<std::string> description;
    bool is_active = false;  // required, no default

    bool operator==(const VaultBranch&) const = default;

    // Reads one whole file text: an object (keys exact, unknown keys ignored, a field key
    // twice refused) or exactly seven values by position.
    static std::expected<VaultBranch, json::Error> from_json_str(std::string_view text);
};

}  // namespace vault

template <>
struct json::Record<vault::VaultBranch> {
    using B = vault::VaultBranch;
    static constexpr std::string_view name = "VaultBranch";
    static constexpr auto fields = std::make_tuple(
        json::field("id", &B::id), json::field("system_id", &B::system_id), json::field("name", &B::name),
        json::field("parent_snapshot_id", &B::parent_snapshot_id), json::field("created_at", &B::created_at),
        json::field("description", &B::description), json::field("is_active", &B::is_active));
};
