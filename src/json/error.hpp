#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "error/json_error.hpp"

namespace json {

using Error = error::JsonError;
using Position = error::JsonPosition;

// The message vocabulary of the typed readers.
namespace msg {
std::string missing_field(std::string_view field);
std::string duplicate_field(std::string_view field);
std::string unknown_variant(std::string_view variant, std::string_view expected);
std::string invalid_type(std::string_view unexpected, std::string_view expected);
std::string invalid_value(std::string_view unexpected, std::string_view expected);
std::string invalid_length(std::size_t length, std::string_view expected);
std::string untagged_mismatch(std::string_view enum_name);
// "one of `a`, `b`" (or "no variants" for an empty list).
std::string one_of(const std::string_view* names, std::size_t count);
}  // namespace msg

}  // namespace json
