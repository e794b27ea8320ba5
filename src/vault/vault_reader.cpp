/*
 * Turns a system's vault folders into lists of parsed records. The public functions are thin
 * wrappers over two templates: one pulls the next parseable record out of a listing, the other
 * resolves the folder and drains it. Snapshots are sorted afterwards, branches are not.
 */
#include "vault/vault_reader.hpp"

#include <algorithm>

#include "workspace/safe_path.hpp"

namespace vault {

namespace {

template <class T>
std::optional<T> read_next(workspace::DirListing& listing) {
    // A skipped entry only restarts the loop, so one broken file does not end the list early; the
    // end of the listing does.
    while (auto path = listing.next()) {
        if (!workspace::has_json_extension(workspace::file_name_text(*path))) continue;
        auto text = workspace::read_text_file(*path);
        if (!text) continue;
        if (auto record = T::from_json_str(*text)) return std::move(*record);
    }
    return std::nullopt;
}

template <class T>
std::vector<T> read_folder(const std::filesystem::path& vault_root, std::string_view system_id, std::string_view leaf) {
    std::vector<T> out;
    // The id is checked here, before the folder is opened; `leaf` needs no check because the
    // callers below pass fixed names.
    auto system_dir = workspace::child_path(vault_root, system_id);
    if (!system_dir) return out;
    auto listing = workspace::DirListing::open(*system_dir / leaf);
    if (!listing) return out;
    while (auto record = read_next<T>(*listing)) out.push_back(std::move(*record));
    return out;
}

}  // namespace

std::optional<VaultSnapshot> read_next_snapshot(workspace::DirListing& listing) {
    return read_next<VaultSnapshot>(listing);
}

std::optional<VaultBranch> read_next_branch(workspace::DirListing& listing) { return read_next<VaultBranch>(listing); }

std::vector<VaultSnapshot> list_snapshots(const std::filesystem::path& vault_root, std::string_view system_id) {
    auto out = read_folder<VaultSnapshot>(vault_root, system_id, "snapshots");
    // Texts are compared, not times: "2024-10-02" comes before "2024-09-30", but "9" would also
    // come before "10".
    std::stable_sort(out.begin(), out.end(),
                     [](const VaultSnapshot& a, const VaultSnapshot& b) { return a.created_at > b.created_at; });
    return out;
}

std::vector<VaultBranch> list_branches(const std::filesystem::path& vault_root, std::string_view system_id) {
    return read_folder<VaultBranch>(vault_root, system_id, "branches");
}

}  // namespace vault
