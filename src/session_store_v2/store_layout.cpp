/*
 * Builds paths from strings alone, without touching the disk: the store directory from a session
 * file's path, and segment and index paths from a store root. The last three functions do ask the
 * file system; the two tests among them answer false when the status cannot be read, so their
 * callers see no error.
 */
#include "session_store_v2/store_layout.hpp"

#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "platform/environment.hpp"
#include "text/utf8.hpp"
#include "platform/file_status.hpp"

namespace session_store_v2 {

namespace {

// Path components as a file-name rule sees them: "." dropped except at the start,
// the empty name of a trailing separator dropped.
std::vector<std::filesystem::path> components(const std::filesystem::path& p) {
    std::vector<std::filesystem::path> out;
    for (const auto& c : p) {
        if (c.empty()) continue;
        // "a/./b.json" gives a and b.json, and "a/." gives just a, while "./b.json" keeps its dot,
        // which then becomes the parent.
        if (c == "." && !out.empty()) continue;
        out.push_back(c);
    }
    return out;
}

bool is_normal_name(const std::filesystem::path& c) {
    return !c.has_root_name() && !c.has_root_directory() && c != "." && c != "..";
}

// Cuts at the last dot: "a.tar.gz" gives "a.tar". A name whose last dot comes first, such as
// ".env", stays whole.
std::string stem_of(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::string(name);
    return std::string(name.substr(0, dot));
}

}  // namespace

std::filesystem::path store_dir_for(const std::filesystem::path& session_file) {
    const auto parts = components(session_file);
    std::string stem = "session";
    std::filesystem::path parent;
    bool has_parent = false;
    if (!parts.empty()) {
        const auto& last = parts.back();
        if (is_normal_name(last)) {
            const auto name = platform::path_to_utf8(last);
            stem = text::lossy_utf8(stem_of(name));
        }
        // A lone root has no parent; anything else has one, possibly empty.
        has_parent = !(parts.size() == 1 && (last.has_root_directory() || last.has_root_name()));
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) parent /= parts[i];
    }
    // An empty path or "/" gives "./session.v2". A bare "chat.jsonl" has an empty parent instead,
    // so it gives "chat.v2" without a leading dot.
    if (!has_parent) parent = ".";
    return parent / platform::path_from_utf8(stem + ".v2");
}

std::string segment_file_name(std::uint64_t segment_seq) { return fmt::format("{:016}.seg", segment_seq); }

std::filesystem::path segment_path(const std::filesystem::path& store_root, std::uint64_t segment_seq) {
    return store_root / kSegmentsDir / segment_file_name(segment_seq);
}

std::filesystem::path offsets_path(const std::filesystem::path& store_root) {
    return store_root / kIndexDir / kOffsetsFile;
}

std::expected<void, error::IoError> ensure_dir(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return std::unexpected(error::IoError::from_error_code(ec).at(dir));
    return {};
}

bool exists_with_metadata(const std::filesystem::path& path) {
    std::error_code ec;
    const auto st = std::filesystem::status(path, ec);
    // The status follows links, so a link whose target is gone counts as absent.
    return !ec && std::filesystem::exists(st);
}

bool is_plain_regular_file(const std::filesystem::path& path) {
    std::error_code ec;
    const auto st = std::filesystem::symlink_status(path, ec);
    return !ec && st.type() == std::filesystem::file_type::regular && !platform::is_link(path);
}

}  // namespace session_store_v2
