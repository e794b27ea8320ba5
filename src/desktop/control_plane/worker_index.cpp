/*
 * Converts the worker runtime index between its JSON text and records, and loads it from disk for
 * the next build. Failures come back as error strings, with the path added by the loader, so a
 * caller can tell a broken file from an absent one.
 */
#include "desktop/control_plane/worker_index.hpp"

#include <fmt/format.h>

#include "workspace/record_folder.hpp"

namespace desktop::control_plane {

std::expected<PersistedWorkerRuntimeIndex, std::string> parse_worker_index(std::string_view text) {
    auto parsed = json::from_json_str<PersistedWorkerRuntimeIndex>(text);
    if (!parsed) return std::unexpected(parsed.error().to_string());
    return std::move(*parsed);
}

std::expected<std::vector<PersistedWorkerRuntimeState>, std::string> load_worker_index(const std::string& path) {
    if (path.empty()) return {};
    const std::filesystem::path file(path);
    // Checked before reading so that an absent file yields an empty list, a success, rather than a
    // read error.
    if (!workspace::has_metadata(file)) return {};
    // Regular files only: a FIFO or device in its place must not block the load.
    auto text = workspace::read_text_file(file);
    if (!text) return std::unexpected(fmt::format("read {}: not a readable UTF-8 regular file", path));
    auto index = parse_worker_index(*text);
    if (!index) return std::unexpected(fmt::format("parse {}: {}", path, index.error()));
    return std::move(index->workers);
}

std::string serialize_worker_index(const PersistedWorkerRuntimeIndex& index) {
    return json::to_json_string(index, json::Style::Pretty);
}

}  // namespace desktop::control_plane
