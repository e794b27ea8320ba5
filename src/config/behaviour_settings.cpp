/*
 * Turns JSON trees that are already parsed into the settings records. Every from_json_value passes
 * its value to read_optional_tree and differs only in the target type, so null and errors are
 * handled alike for all of them, and the field tables in the header decide which keys are read.
 * Package sources differ: an element may take one of two shapes, so they have a hand-written codec
 * in place of a field table.
 */
#include "config/behaviour_settings.hpp"

#include "config/tree_value.hpp"

// Offers both shapes to read_untagged: the text "x" becomes Plain with source "x", {"source": "x",
// "local": true} becomes Detailed, and the number 5 fits neither.
std::expected<config::PackageSource, json::Error> json::Codec<config::PackageSource>::read(json::ValueRef v) {
    auto plain = [](json::ValueRef e) -> std::expected<config::PackageSource, json::Error> {
        auto text = json::Codec<std::string>::read(e);
        if (!text) return std::unexpected(text.error());
        return config::PackageSource{config::PackageSource::Plain{std::move(*text)}};
    };
    auto detailed = [](json::ValueRef e) -> std::expected<config::PackageSource, json::Error> {
        // The reader's own message does not reach the user: {"local": true} lacks its source, yet
        // it is reported with the general no-variant text.
        auto record = json::read_record<config::PackageSource::Detailed>(e);
        if (!record) return std::unexpected(record.error());
        return config::PackageSource{std::move(*record)};
    };
    return json::read_untagged<config::PackageSource>(v, "PackageSource", plain, detailed);
}

namespace config {
std::expected<std::optional<CompactionSettings>, json::Error> CompactionSettings::from_json_value(
    const nlohmann::json& value) {
    return config::read_optional_tree<CompactionSettings>(value);
}

std::expected<std::optional<BranchSummarySettings>, json::Error> BranchSummarySettings::from_json_value(
    const nlohmann::json& value) {
    return config::read_optional_tree<BranchSummarySettings>(value);
}

std::expected<std::optional<RetrySettings>, json::Error> RetrySettings::from_json_value(const nlohmann::json& value) {
    return config::read_optional_tree<RetrySettings>(value);
}

std::expected<std::optional<ImageSettings>, json::Error> ImageSettings::from_json_value(const nlohmann::json& value) {
    return config::read_optional_tree<ImageSettings>(value);
}

std::expected<std::optional<MarkdownSettings>, json::Error> MarkdownSettings::from_json_value(
    const nlohmann::json& value) {
    return config::read_optional_tree<MarkdownSettings>(value);
}

std::expected<std::optional<TerminalSettings>, json::Error> TerminalSettings::from_json_value(
    const nlohmann::json& value) {
    return config::read_optional_tree<TerminalSettings>(value);
}

std::expected<std::optional<ThinkingBudgets>, json::Error> ThinkingBudgets::from_json_value(
    const nlohmann::json& value) {
    return config::read_optional_tree<ThinkingBudgets>(value);
}

// Unlike its siblings this returns a list, not one record. An empty array gives an engaged but
// empty vector, which stays distinct from the nullopt of a null value.
std::expected<std::optional<std::vector<PackageSource>>, json::Error> PackageSource::from_json_value(
    const nlohmann::json& value) {
    return config::read_optional_tree<std::vector<PackageSource>>(value);
}

std::expected<std::optional<ExtensionPolicyConfig>, json::Error> ExtensionPolicyConfig::from_json_value(
    const nlohmann::json& value) {
    return config::read_optional_tree<ExtensionPolicyConfig>(value);
}

std::expected<std::optional<RepairPolicyConfig>, json::Error> RepairPolicyConfig::from_json_value(
    const nlohmann::json& value) {
    return config::read_optional_tree<RepairPolicyConfig>(value);
}

std::expected<std::optional<ExtensionRiskConfig>, json::Error> ExtensionRiskConfig::from_json_value(
    const nlohmann::json& value) {
    return config::read_optional_tree<ExtensionRiskConfig>(value);
}

}  // namespace config
