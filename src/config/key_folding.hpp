#pragma once

#include <initializer_list>
#include <string_view>

#include <nlohmann/json.hpp>

namespace config {

// Rewrites `object` so the setting is held only under `key`: every alias present is
// removed (null values included); the first one's value moves to `key` unless `key`
// is already present, which then wins even when null. Does nothing to a non-object.
void fold_key_aliases(nlohmann::json& object, std::string_view key, std::initializer_list<std::string_view> aliases);

// Folds the known camelCase keys of a settings document into their snake_case keys:
// the top level, then the nested objects found under their snake_case keys, then
// every object element of `bindings`. Nothing else is folded; a document that is not
// an object is left alone.
void fold_settings_document(nlohmann::json& document);

}  // namespace config
