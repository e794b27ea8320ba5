/*
 * Compares paths through the normal form built by path_normal_form, and counts the JSON files of a
 * folder. Equality, containment and duplicate removal each compute that form on every call by
 * asking the file system, so an answer can change when files or links do.
 */
#include "desktop/common/path_compare.hpp"

#include <algorithm>

#include "workspace/record_folder.hpp"

namespace desktop {

std::filesystem::path path_normal_form(const std::filesystem::path& path) {
    std::error_code ec;
    auto canonical = std::filesystem::canonical(path, ec);
    // When canonical fails, as it does for a path that does not exist, links and ".." stay as
    // written.
    const std::filesystem::path& base = ec ? path : canonical;
    std::filesystem::path normal = base.root_path();
    // Rebuilding from the components makes spelling differences vanish: a missing "/a/./b/"
    // becomes "/a/b".
    for (const auto& part : base.relative_path()) {
        if (part.empty() || part == ".") continue;
        normal /= part;
    }
    return normal;
}

bool paths_equivalent(const std::filesystem::path& a, const std::filesystem::path& b) {
    return path_normal_form(a) == path_normal_form(b);
}

bool path_is_within(const std::filesystem::path& path, const std::filesystem::path& root) {
    const auto inner = path_normal_form(path);
    const auto outer = path_normal_form(root);
    // The path is within the root when the root's components run out before any difference. "/a/b"
    // therefore contains itself and "/a/b/c", but not "/a/bc", which a plain text prefix test
    // would accept.
    auto [outer_end, inner_at] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    (void)inner_at;
    return outer_end == outer.end();
}

std::vector<std::filesystem::path> dedup_paths(const std::vector<std::filesystem::path>& paths) {
    std::vector<std::filesystem::path> seen;
    std::vector<std::filesystem::path> kept;
    for (const auto& path : paths) {
        auto normal = path_normal_form(path);
        // Normal forms are kept apart from the results so that callers get their own spelling
        // back; the linear search suits short lists.
        if (std::ranges::find(seen, normal) != seen.end()) continue;
        seen.push_back(std::move(normal));
        kept.push_back(path);
    }
    return kept;
}

std::uint64_t count_json_files(const std::filesystem::path& folder) {
    auto listing = workspace::DirListing::open(folder);
    if (!listing) return 0;
    std::uint64_t count = 0;
    while (auto entry = listing->next()) {
        if (workspace::has_json_extension(workspace::file_name_text(*entry))) ++count;
    }
    return count;
}

}  // namespace desktop
