#pragma once

// Comparing paths as the places they name: each path is made canonical (links resolved)
// when it exists, and is taken as given when that fails.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace desktop {

// The comparison key of a path: its canonical form, or the path itself when it cannot be
// made canonical; empty and "." components and a trailing separator dropped.
std::filesystem::path path_normal_form(const std::filesystem::path& path);

// Whether the normal forms of `a` and `b` are equal component by component (letter case
// counts). A path that exists and one that does not are never equal.
bool paths_equivalent(const std::filesystem::path& a, const std::filesystem::path& b);

// Whether `path` lies at or below `root`, both in their normal forms, comparing whole
// components.
bool path_is_within(const std::filesystem::path& path, const std::filesystem::path& root);

// `paths` without every entry whose normal form equals that of an earlier entry; the
// kept entries are returned as given, in order.
std::vector<std::filesystem::path> dedup_paths(const std::vector<std::filesystem::path>& paths);

// The entries of `folder` (not below it) whose name has the extension "json" exactly,
// whatever their type; 0 when the folder cannot be listed.
std::uint64_t count_json_files(const std::filesystem::path& folder);

}  // namespace desktop
