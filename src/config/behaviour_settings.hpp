/*
 * Pairs each settings struct with a json::Record specialisation that lists its JSON keys and the
 * members they fill. The reader works from that table and not from the struct, so a new member
 * stays unset until it has an entry there. Absence has two levels: a null value gives no record at
 * all, while an empty object gives a record whose fields are all unset. The specialisations stand
 * outside namespace config, after the structs they point into, because the templates belong to
 * json.
 */
#pragma once

// The settings records that tune the agent's behaviour and extension handling. Each
// reads from an object (snake_case keys and their camelCase aliases) or from an array
// by position; every field is optional and nothing carries a default. Each
// `from_json_value` gives nullopt for null, the record otherwise, or the JSON reader's
// error (without a position).

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "json/record.hpp"

namespace config {

// Partial input is normal: {"reserveTokens": 4096} fills reserve_tokens and leaves the other two
// unset, so code that uses the record has to supply its own fallback for each field.
struct CompactionSettings {
    std::optional<bool> enabled;
    std::optional<std::uint32_t> reserve_tokens;
    std::optional<std::uint32_t> keep_recent_tokens;

    // Unset differs from an explicit value here: a record read from {} is not equal to one read
    // from {"enabled": false}.
    bool operator==(const CompactionSettings&) const = default;
    static std::expected<std::optional<CompactionSettings>, json::Error> from_json_value(const nlohmann::json& value);
};

struct BranchSummarySettings {
    std::optional<std::uint32_t> reserve_tokens;

    bool operator==(const BranchSummarySettings&) const = default;
    static std::expected<std::optional<BranchSummarySettings>, json::Error> from_json_value(
        const nlohmann::json& value);
};

// The fields are read independently, so either delay can be present without the other, and code
// combining them must handle both cases.
struct RetrySettings {
    std::optional<bool> enabled;
    std::optional<std::uint32_t> max_retries;
    std::optional<std::uint32_t> base_delay_ms;
    std::optional<std::uint32_t> max_delay_ms;

    bool operator==(const RetrySettings&) const = default;
    static std::expected<std::optional<RetrySettings>, json::Error> from_json_value(const nlohmann::json& value);
};

struct ImageSettings {
    std::optional<bool> auto_resize;
    std::optional<bool> block_images;

    bool operator==(const ImageSettings&) const = default;
    static std::expected<std::optional<ImageSettings>, json::Error> from_json_value(const nlohmann::json& value);
};

struct MarkdownSettings {
    // Eight bits wide, so the largest indent it can hold is 255.
    std::optional<std::uint8_t> code_block_indent;

    bool operator==(const MarkdownSettings&) const = default;
    static std::expected<std::optional<MarkdownSettings>, json::Error> from_json_value(const nlohmann::json& value);
};

struct TerminalSettings {
    std::optional<bool> show_images;
    std::optional<bool> clear_on_shrink;

    bool operator==(const TerminalSettings&) const = default;
    static std::expected<std::optional<TerminalSettings>, json::Error> from_json_value(const nlohmann::json& value);
};

// One token budget per thinking level.
struct ThinkingBudgets {
    std::optional<std::uint32_t> minimal;
    std::optional<std::uint32_t> low;
    std::optional<std::uint32_t> medium;
    std::optional<std::uint32_t> high;
    std::optional<std::uint32_t> xhigh;

    bool operator==(const ThinkingBudgets&) const = default;
    static std::expected<std::optional<ThinkingBudgets>, json::Error> from_json_value(const nlohmann::json& value);
};

// One package source: a plain text, or an object with a required `source` (never an
// array). Any element that fits neither fails as "data did not match any variant of
// untagged enum PackageSource".
struct PackageSource {
    // A struct of its own, not a bare string, so the variant's alternatives both expose their
    // location text as source.
    struct Plain {
        std::string source;
        bool operator==(const Plain&) const = default;
    };
    struct Detailed {
        // The only member of these records that is not optional, which is what makes the key
        // required.
        std::string source;
        std::optional<bool> local;
        std::optional<std::string> kind;
        bool operator==(const Detailed&) const = default;
    };
    // Records which shape the file used. Code must visit both alternatives, since local and kind
    // exist only in the second. A default-constructed PackageSource holds Plain with an empty
    // source.
    std::variant<Plain, Detailed> form;

    // Variants compare the active alternative first, so Plain with source "x" and Detailed with
    // source "x" and nothing else are unequal, although they name the same source.
    bool operator==(const PackageSource&) const = default;

    // Reads the whole `packages` value: null gives nullopt, an array the list in order,
    // anything else the type error expecting a sequence.
    static std::expected<std::optional<std::vector<PackageSource>>, json::Error> from_json_value(
        const nlohmann::json& value);
};

struct ExtensionPolicyConfig {
    // Kept as free text: no list of accepted names is applied while reading, so whoever interprets
    // the profile has to deal with unknown ones.
    std::optional<std::string> profile;
    std::optional<bool> default_permissive;
    std::optional<bool> allow_dangerous;

    bool operator==(const ExtensionPolicyConfig&) const = default;
    static std::expected<std::optional<ExtensionPolicyConfig>, json::Error> from_json_value(
        const nlohmann::json& value);
};

struct RepairPolicyConfig {
    // Free text as well; reading checks that it is a string, not which mode it names.
    std::optional<std::string> mode;

    bool operator==(const RepairPolicyConfig&) const = default;
    static std::expected<std::optional<RepairPolicyConfig>, json::Error> from_json_value(const nlohmann::json& value);
};

// Holds the settings exactly as read. The three switches are separate optionals, so enforce or
// fail_closed can be set while enabled is unset.
struct ExtensionRiskConfig {
    std::optional<bool> enabled;
    std::optional<double> alpha;
    std::optional<std::uint32_t> window_size;
    std::optional<std::uint32_t> ledger_limit;
    // In milliseconds and 64 bits wide, unlike the 32-bit window and ledger sizes.
    std::optional<std::uint64_t> decision_timeout_ms;
    std::optional<bool> fail_closed;
    std::optional<bool> enforce;

    bool operator==(const ExtensionRiskConfig&) const = default;
    static std::expected<std::optional<ExtensionRiskConfig>, json::Error> from_json_value(const nlohmann::json& value);
};

}  // namespace config

// The order of entries is part of the file format, because an array is matched by position: [true,
// 4096, 2000] sets enabled, reserve_tokens and keep_recent_tokens in turn. Reordering entries
// changes what existing arrays mean, while reordering the struct's members does not.
template <>
struct json::Record<config::CompactionSettings> {
    static constexpr std::string_view name = "CompactionSettings";
    // defaulted() lets a key be missing, and alias() adds the camelCase spelling. The top-level
    // Config table has no aliases because its document is folded to snake_case first; these
    // records accept both spellings themselves.
    static constexpr auto fields = std::make_tuple(
        json::field("enabled", &config::CompactionSettings::enabled).defaulted(),
        json::field("reserve_tokens", &config::CompactionSettings::reserve_tokens).alias("reserveTokens").defaulted(),
        json::field("keep_recent_tokens", &config::CompactionSettings::keep_recent_tokens).alias("keepRecentTokens").defaulted());
};

template <>
struct json::Record<config::BranchSummarySettings> {
    static constexpr std::string_view name = "BranchSummarySettings";
    static constexpr auto fields = std::make_tuple(
        json::field("reserve_tokens", &config::BranchSummarySettings::reserve_tokens).alias("reserveTokens").defaulted());
};

// Null holds a place in the array form: [null, 5] leaves enabled unset and sets max_retries to 5.
template <>
struct json::Record<config::RetrySettings> {
    static constexpr std::string_view name = "RetrySettings";
    static constexpr auto fields = std::make_tuple(
        json::field("enabled", &config::RetrySettings::enabled).defaulted(),
        json::field("max_retries", &config::RetrySettings::max_retries).alias("maxRetries").defaulted(),
        json::field("base_delay_ms", &config::RetrySettings::base_delay_ms).alias("baseDelayMs").defaulted(),
        json::field("max_delay_ms", &config::RetrySettings::max_delay_ms).alias("maxDelayMs").defaulted());
};

// Both entries are booleans, so swapping them would still compile and would silently exchange the
// two settings for array input.
template <>
struct json::Record<config::ImageSettings> {
    static constexpr std::string_view name = "ImageSettings";
    static constexpr auto fields = std::make_tuple(
        json::field("auto_resize", &config::ImageSettings::auto_resize).alias("autoResize").defaulted(),
        json::field("block_images", &config::ImageSettings::block_images).alias("blockImages").defaulted());
};

template <>
struct json::Record<config::MarkdownSettings> {
    static constexpr std::string_view name = "MarkdownSettings";
    static constexpr auto fields = std::make_tuple(
        json::field("code_block_indent", &config::MarkdownSettings::code_block_indent).alias("codeBlockIndent").defaulted());
};

template <>
struct json::Record<config::TerminalSettings> {
    static constexpr std::string_view name = "TerminalSettings";
    static constexpr auto fields = std::make_tuple(
        json::field("show_images", &config::TerminalSettings::show_images).alias("showImages").defaulted(),
        json::field("clear_on_shrink", &config::TerminalSettings::clear_on_shrink).alias("clearOnShrink").defaulted());
};

template <>
struct json::Record<config::ThinkingBudgets> {
    static constexpr std::string_view name = "ThinkingBudgets";
    // Runs from the lowest level to the highest, so [1, 2, 3, 4, 5] gives minimal 1 and xhigh 5.
    // The keys are single words and need no alias.
    static constexpr auto fields = std::make_tuple(json::field("minimal", &config::ThinkingBudgets::minimal).defaulted(),
                                                   json::field("low", &config::ThinkingBudgets::low).defaulted(),
                                                   json::field("medium", &config::ThinkingBudgets::medium).defaulted(),
                                                   json::field("high", &config::ThinkingBudgets::high).defaulted(),
                                                   json::field("xhigh", &config::ThinkingBudgets::xhigh).defaulted());
};

template <>
struct json::Record<config::PackageSource::Detailed> {
    static constexpr std::string_view name = "variant PackageSource::Detailed";
    // Turns off the by-position form the other records accept. Without this, an array such as
    // ["x", true, "k"] could pass as a detailed source instead of being refused.
    static constexpr bool allow_array = false;
    // No entry is marked defaulted(), unlike in the other tables; marking source so would let an
    // object without it through.
    static constexpr auto fields = std::make_tuple(json::field("source", &config::PackageSource::Detailed::source),
                                                   json::field("local", &config::PackageSource::Detailed::local),
                                                   json::field("kind", &config::PackageSource::Detailed::kind));
};

// Declared here so that every user of the header picks this codec when reading a list of sources.
// An explicit specialisation has to be visible before the first use that would otherwise
// instantiate the general template.
template <>
struct json::Codec<config::PackageSource> {
    static std::expected<config::PackageSource, json::Error> read(json::ValueRef v);
};

template <>
struct json::Record<config::ExtensionPolicyConfig> {
    static constexpr std::string_view name = "ExtensionPolicyConfig";
    static constexpr auto fields = std::make_tuple(
        json::field("profile", &config::ExtensionPolicyConfig::profile).defaulted(),
        json::field("default_permissive", &config::ExtensionPolicyConfig::default_permissive)
            .alias("defaultPermissive")
            .defaulted(),
        json::field("allow_dangerous", &config::ExtensionPolicyConfig::allow_dangerous).alias("allowDangerous").defaulted());
};

template <>
struct json::Record<config::RepairPolicyConfig> {
    static constexpr std::string_view name = "RepairPolicyConfig";
    static constexpr auto fields = std::make_tuple(json::field("mode", &config::RepairPolicyConfig::mode).defaulted());
};

// With seven positions, a new setting belongs at the end: inserted earlier, it would shift the
// later ones, and an array's fifth element would no longer be the decision timeout.
template <>
struct json::Record<config::ExtensionRiskConfig> {
    static constexpr std::string_view name = "ExtensionRiskConfig";
    static constexpr auto fields = std::make_tuple(
        json::field("enabled", &config::ExtensionRiskConfig::enabled).defaulted(),
        json::field("alpha", &config::ExtensionRiskConfig::alpha).defaulted(),
        json::field("window_size", &config::ExtensionRiskConfig::window_size).alias("windowSize").defaulted(),
        json::field("ledger_limit", &config::ExtensionRiskConfig::ledger_limit).alias("ledgerLimit").defaulted(),
        json::field("decision_timeout_ms", &config::ExtensionRiskConfig::decision_timeout_ms)
            .alias("decisionTimeoutMs")
            .defaulted(),
        json::field("fail_closed", &config::ExtensionRiskConfig::fail_closed).alias("failClosed").defaulted(),
        json::field("enforce", &config::ExtensionRiskConfig::enforce).defaulted());
};
