#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/io_error.hpp"

namespace session_store_v2 {

// Fixed names inside a store directory.
inline constexpr std::string_view kManifestFile = "manifest.json";
inline constexpr std::string_view kSegmentsDir = "segments";
inline constexpr std::string_view kIndexDir = "index";
inline constexpr std::string_view kCheckpointsDir = "checkpoints";
inline constexpr std::string_view kMigrationsDir = "migrations";
inline constexpr std::string_view kTmpDir = "tmp";
inline constexpr std::string_view kOffsetsFile = "offsets.jsonl";
inline constexpr std::string_view kRebuildTmpFile = "offsets.rebuild.tmp";

// The store directory beside a session file: its parent joined with "<stem>.v2"
// ("session" when the path has no file name, "." when it has no parent). Never fails.
std::filesystem::path store_dir_for(const std::filesystem::path& session_file);

// "0000000000000001.seg": the number padded with zeros to 16 digits (longer numbers in full).
std::string segment_file_name(std::uint64_t segment_seq);

// The segment file of `segment_seq` inside the segments directory of `store_root`.
std::filesystem::path segment_path(const std::filesystem::path& store_root, std::uint64_t segment_seq);

// index/offsets.jsonl of a store.
std::filesystem::path offsets_path(const std::filesystem::path& store_root);

// Creates `dir` and its missing parents; success when it already exists.
std::expected<void, error::IoError> ensure_dir(const std::filesystem::path& dir);

// Whether anything exists at `path` (its attributes can be read, links followed).
bool exists_with_metadata(const std::filesystem::path& path);

// Whether `path` itself (not a link target) is a regular file. The desktop only ever
// shortens, extends or renames such files.
bool is_plain_regular_file(const std::filesystem::path& path);

}  // namespace session_store_v2
