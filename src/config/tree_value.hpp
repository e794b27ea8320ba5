#pragma once

#include <expected>
#include <optional>

#include <nlohmann/json.hpp>

#include "json/tree_read.hpp"

namespace config {

// The reader shape shared by the settings records: null gives no value, anything else
// is read with Codec<T> (errors without a position).
template <class T>
std::expected<std::optional<T>, json::Error> read_optional_tree(const nlohmann::json& value) {
    if (value.is_null()) return std::optional<T>{};
    auto r = json::read_tree<T>(value);
    if (!r) return std::unexpected(r.error());
    return std::optional<T>(std::move(*r));
}

}  // namespace config
