/*
 * Gives each settings record its reader by instantiating one shared template, read_optional_tree,
 * with the type wanted. The field rules sit in the header's json::Record specialisations, so a new
 * field changes the struct and its Record, not these functions.
 */
#include "config/desktop_settings.hpp"

#include "config/tree_value.hpp"

namespace config {

std::expected<std::optional<std::vector<BindingConfig>>, json::Error> BindingConfig::from_json_value(
    const nlohmann::json& value) {
    return config::read_optional_tree<std::vector<BindingConfig>>(value);
}

std::expected<std::optional<OnboardingConfig>, json::Error> OnboardingConfig::from_json_value(
    const nlohmann::json& value) {
    return config::read_optional_tree<OnboardingConfig>(value);
}

std::expected<std::optional<std::map<std::string, AgentProfileConfig>>, json::Error>
AgentProfileConfig::map_from_json_value(const nlohmann::json& value) {
    return config::read_optional_tree<std::map<std::string, AgentProfileConfig>>(value);
}

std::expected<std::optional<BridgeSettings>, json::Error> BridgeSettings::from_json_value(
    const nlohmann::json& value) {
    return config::read_optional_tree<BridgeSettings>(value);
}

}  // namespace config
