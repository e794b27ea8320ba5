#pragma once

// Typed reads of an untyped tree: the tree is written out and parsed again, so every
// Codec (written for parsed documents) also reads trees. Positions in such errors would
// point into the rewritten text rather than any file, so they are dropped.

#include <expected>
#include <string>

#include <nlohmann/json.hpp>

#include "json/codec.hpp"
#include "json/writer.hpp"

namespace json {

// Runs `reader` (a callable taking a ValueRef, returning std::expected<T, Error>) on
// `tree`. Errors carry the reader's message and no position.
template <class Reader>
auto read_tree_with(const nlohmann::json& tree, Reader&& reader) -> decltype(reader(ValueRef{})) {
    const std::string text = to_string(tree);
    Document doc;
    auto root = doc.parse(text);
    if (!root) return std::unexpected(Error(root.error().message()));
    auto result = reader(*root);
    if (!result) return std::unexpected(Error(result.error().message()));
    return result;
}

// Reads `tree` with Codec<T>.
template <class T>
std::expected<T, Error> read_tree(const nlohmann::json& tree) {
    return read_tree_with(tree, [](ValueRef v) { return Codec<T>::read(v); });
}

}  // namespace json
