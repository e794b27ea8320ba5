#pragma once

#include <expected>
#include <string_view>

#include <nlohmann/json.hpp>

#include "json/document.hpp"

namespace json {

// The untyped tree of a parsed value: objects keep one value per key in ascending
// byte order of the keys, the last duplicate winning; numbers keep their class.
nlohmann::json to_tree(ValueRef value);

// Parses `text` strictly (see Document) straight into an untyped tree.
std::expected<nlohmann::json, Error> parse_tree(std::string_view text);

// "map", "sequence", "integer `5`" … for an untyped value, as ValueRef::describe.
std::string describe(const nlohmann::json& value);

}  // namespace json
