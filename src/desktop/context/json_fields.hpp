#pragma once

// Typed reads of one member of an untyped settings object: a member of another type
// counts as missing.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace desktop {

// The member when `object` is an object and the member is one too; null otherwise.
inline const nlohmann::json* object_member(const nlohmann::json* object, std::string_view key) {
    if (!object || !object->is_object()) return nullptr;
    auto it = object->find(key);
    return (it != object->end() && it->is_object()) ? &*it : nullptr;
}

inline const nlohmann::json* any_member(const nlohmann::json* object, std::string_view key) {
    if (!object || !object->is_object()) return nullptr;
    auto it = object->find(key);
    return it == object->end() ? nullptr : &*it;
}

inline std::optional<std::string> string_member(const nlohmann::json* object, std::string_view key) {
    const auto* value = any_member(object, key);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

inline std::optional<bool> bool_member(const nlohmann::json* object, std::string_view key) {
    const auto* value = any_member(object, key);
    if (!value || !value->is_boolean()) return std::nullopt;
    return value->get<bool>();
}

}  // namespace desktop
