#pragma once

// The worker runtime index, workers.json: what each lane carries from one build to the next.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/record.hpp"

namespace desktop::control_plane {

inline constexpr std::string_view kWorkerRuntimeSchema = "varnock.desktop.worker_runtime.v1";

struct PersistedWorkerRuntimeState {
    std::string id;
    std::string agent_name;
    std::string runtime_label;
    std::string status;
    std::optional<std::string> task_id;
    std::optional<std::string> task_title;
    std::optional<std::int64_t> started_at_ms;
    std::optional<std::int64_t> heartbeat_at_ms;
    std::uint64_t attempt_count = 0;
    std::uint64_t max_attempts = 0;
    std::string reflection;
    std::int64_t last_transition_at_ms = 0;

    bool operator==(const PersistedWorkerRuntimeState&) const = default;
};

struct PersistedWorkerRuntimeIndex {
    std::string schema;
    std::int64_t generated_at_ms = 0;
    std::vector<PersistedWorkerRuntimeState> workers;

    bool operator==(const PersistedWorkerRuntimeIndex&) const = default;
};

// Parses a whole document; any missing, repeated or mistyped field rejects all of it.
std::expected<PersistedWorkerRuntimeIndex, std::string> parse_worker_index(std::string_view text);

// The stored entries of `path`: none when the path is empty or the file is missing;
// "read {}: {}" or "parse {}: {}" when it cannot be read or parsed.
std::expected<std::vector<PersistedWorkerRuntimeState>, std::string> load_worker_index(const std::string& path);

// Indented by two spaces, every key written (absent values as null), no final line feed.
std::string serialize_worker_index(const PersistedWorkerRuntimeIndex& index);

}  // namespace desktop::control_plane

template <>
struct json::Record<desktop::control_plane::PersistedWorkerRuntimeState> {
    using S = desktop::control_plane::PersistedWorkerRuntimeState;
    static constexpr std::string_view name = "PersistedWorkerRuntimeState";
    static constexpr bool write_null_optionals = true;
    static constexpr auto fields = std::make_tuple(
        json::field("id", &S::id), json::field("agent_name", &S::agent_name),
        json::field("runtime_label", &S::runtime_label), json::field("status", &S::status),
        json::field("task_id", &S::task_id), json::field("task_title", &S::task_title),
        json::field("started_at_ms", &S::started_at_ms), json::field("heartbeat_at_ms", &S::heartbeat_at_ms),
        json::field("attempt_count", &S::attempt_count), json::field("max_attempts", &S::max_attempts),
        json::field("reflection", &S::reflection), json::field("last_transition_at_ms", &S::last_transition_at_ms));
};

template <>
struct json::Record<desktop::control_plane::PersistedWorkerRuntimeIndex> {
    using I = desktop::control_plane::PersistedWorkerRuntimeIndex;
    static constexpr std::string_view name = "PersistedWorkerRuntimeIndex";
    static constexpr auto fields =
        std::make_tuple(json::field("schema", &I::schema), json::field("generated_at_ms", &I::generated_at_ms),
                        json::field("workers", &I::workers));
};
