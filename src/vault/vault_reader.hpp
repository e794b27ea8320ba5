#pragma once

// Readers of a system's vault: `<vault root>/<system id>/snapshots` and `.../branches`,
// where the vault root is `.kivo/vault`. They only read.

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "vault/vault_branch.hpp"
#include "vault/vault_snapshot.hpp"
#include "workspace/record_folder.hpp"

namespace vault {

// The next readable record of `listing`: entries whose extension is exactly "json", read
// whole as UTF-8 and parsed; everything else is passed over without a trace. nullopt at
// the end.
std::optional<VaultSnapshot> read_next_snapshot(workspace::DirListing& listing);
std::optional<VaultBranch> read_next_branch(workspace::DirListing& listing);

// The snapshots of one system, newest first: sorted by `created_at` compared as bytes,
// greater first, stable. Missing or unlistable folders give an empty list; so does a
// system id that is not a plain name (empty, ".", "..", with "/", "\", ":" or NUL),
// in which case nothing is read.
std::vector<VaultSnapshot> list_snapshots(const std::filesystem::path& vault_root, std::string_view system_id);

// The branches of one system in listing order, by the same rules, unsorted.
std::vector<VaultBranch> list_branches(const std::filesystem::path& vault_root, std::string_view system_id);

}  // namespace vault
