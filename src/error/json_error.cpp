/*
 * Renders a JSON error, adding line and column only when a position was given.
 */
#include "error/json_error.hpp"

#include <fmt/format.h>

namespace error {

std::string JsonError::to_string() const {
    if (!has_position_) return message_;
    return fmt::format("{} at line {} column {}", message_, position_.line, position_.column);
}

}  // namespace error
