#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/record.hpp"

namespace config {

// One permission decision the user made for an extension.
struct PersistedDecision {
    std::string capability;
    bool allow = false;
    std::string decided_at;
    std::optional<std::string> expires_at;
    std::optional<std::string> version_range;

    bool operator==(const PersistedDecision&) const = default;
};

// extension-permissions.json: decisions grouped by extension id (keys in byte order).
struct PermissionsFile {
    std::uint32_t version = 0;
    std::map<std::string, std::vector<PersistedDecision>> decisions;

    // The only schema version the desktop accepts.
    static constexpr std::uint32_t kSupportedVersion = 1;

    // Reads the whole text of the file; the first error of the JSON reader ends it. An
    // extension listed twice keeps its last list; unknown keys are skipped.
    static std::expected<PermissionsFile, json::Error> deserialize(std::string_view text);
};

// What the security view gets from the file: the decisions it may use, and a message
// to show when the file could not be used.
struct PermissionsLoad {
    std::map<std::string, std::vector<PersistedDecision>> decisions;
    std::optional<std::string> message;
};

// extension-permissions.json in the agent directory (`config::agent_dir`).
std::filesystem::path extension_permissions_path();

// Reads `path`: a file that cannot be found gives no decisions and no message; a file
// that cannot be read or parsed, or has a version other than 1, gives no decisions and
// the message ("Failed to read permissions file {}: {}", "Failed to parse permissions
// file {}: {}", "Unsupported permissions file schema version {} in {} (expected 1)").
PermissionsLoad load_extension_permissions(const std::filesystem::path& path);

}  // namespace config

template <>
struct json::Record<config::PersistedDecision> {
    static constexpr std::string_view name = "PersistedDecision";
    static constexpr bool allow_array = false;
    static constexpr auto fields = std::make_tuple(
        json::field("capability", &config::PersistedDecision::capability), json::field("allow", &config::PersistedDecision::allow),
        json::field("decided_at", &config::PersistedDecision::decided_at),
        json::field("expires_at", &config::PersistedDecision::expires_at),
        json::field("version_range", &config::PersistedDecision::version_range));
};

template <>
struct json::Record<config::PermissionsFile> {
    static constexpr std::string_view name = "PermissionsFile";
    static constexpr bool allow_array = false;
    static constexpr auto fields = std::make_tuple(json::field("version", &config::PermissionsFile::version),
                                                   json::field("decisions", &config::PermissionsFile::decisions));
};
