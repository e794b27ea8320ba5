#pragma once

// The external chat channel bindings: four built-in defaults with the settings' bindings
// laid over them, every other configured binding beside them, each described and checked.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "config/config.hpp"
#include "desktop/model/channel_binding.hpp"

namespace desktop {

// Reads only the settings' `bindings`; sorted by id (byte order). Never fails.
std::vector<ChannelBindingSummary> build_channel_bindings(const config::Config& settings);

// The value under `key` when it is a text, trimmed (Unicode white space); nullopt when
// missing or a flag.
std::optional<std::string> binding_config_value(const std::unordered_map<std::string, ChannelFieldValue>& config,
                                                std::string_view key);

// Stable sort of binding rows by id, byte order.
void sort_keyed_rows(std::vector<config::BindingConfig>& rows);

}  // namespace desktop
