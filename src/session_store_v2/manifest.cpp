/*
 * Loads a store's manifest as an optional extra: each failure on the way, from a missing file to
 * JSON that does not fit, ends in nullopt, so callers cannot tell the causes apart.
 */
#include "session_store_v2/manifest.hpp"
#include "text/utf8.hpp"

#include "platform/environment.hpp"
#include "platform/file.hpp"
#include "session_store_v2/store_layout.hpp"

namespace session_store_v2 {

std::optional<Manifest> Manifest::read_optional(const std::filesystem::path& store_root) {
    const auto path = store_root / "manifest.json";
    if (!session_store_v2::exists_with_metadata(path)) return std::nullopt;
    auto text = platform::read_file(path);
    // Checked before parsing, so the JSON reader is given only valid UTF-8.
    if (!text || !text::is_valid_utf8(*text)) return std::nullopt;
    auto manifest = json::from_json_str<Manifest>(*text);
    if (!manifest) return std::nullopt;
    return std::move(*manifest);
}

}  // namespace session_store_v2
