#include "config/desktop_settings.hpp"

#include "config/tree_value.hpp"
#include "json/record_check.hpp"

namespace config {

static_assert(json::lists_every_member<BindingConfig>());
static_assert(json::lists_every_member<OnboardingConfig>());
static_assert(json::lists_every_member<AgentProfileConfig>());
static_assert(json::lists_every_member<BridgeSettings>());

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
