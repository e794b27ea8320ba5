/*
 * Parses a branch through the field table declared in its header.
 */
#include "vault/vault_branch.hpp"

namespace vault {

std::expected<VaultBranch, json::Error> VaultBranch::from_json_str(std::string_view text) {
    return json::from_json_str<VaultBranch>(text);
}

}  // namespace vault
