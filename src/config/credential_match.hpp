#pragma once

// How a provider name finds its stored credential, shared by the credential store and by
// the secret-free views of it that other layers keep.

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

namespace config {

// For the name, then the catalogue id and each alias of the provider it names: the stored
// id equal to it, else the first equal to it ignoring ASCII case. `id_at` gives the ids in
// stored order; returns the position found, none when no id matches.
std::optional<std::size_t> find_credential_id(std::size_t count, const std::function<std::string_view(std::size_t)>& id_at,
                                              std::string_view provider);

}  // namespace config
