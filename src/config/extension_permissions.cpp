/*
 * Loads the stored permission decisions in stages: find, read, check the encoding, parse, check
 * the version. A failing stage returns at once with the map still empty, so decisions and a
 * message never come together. The JSON mapping is taken from the Record specialisations in the
 * header.
 */
#include "config/extension_permissions.hpp"
#include "platform/environment.hpp"

#include <boost/pfr/core.hpp>
#include <fmt/format.h>

#include "config/paths.hpp"
#include "text/utf8.hpp"
#include "platform/file.hpp"

namespace config {

// Compares field counts only: a member added to the struct without its json::field stops the
// build.
static_assert(boost::pfr::tuple_size_v<PersistedDecision> ==
              std::tuple_size_v<std::decay_t<decltype(json::Record<PersistedDecision>::fields)>>);

std::expected<PermissionsFile, json::Error> PermissionsFile::deserialize(std::string_view text) {
    return json::from_json_str<PermissionsFile>(text);
}

std::filesystem::path extension_permissions_path() { return agent_dir() / "extension-permissions.json"; }

PermissionsLoad load_extension_permissions(const std::filesystem::path& path) {
    PermissionsLoad load;
    std::error_code ec;
    (void)std::filesystem::status(path, ec);
    // Any error the lookup reports ends here without a message, before the read could produce one.
    if (ec) return load;
    auto text = platform::read_file(path);
    if (!text) {
        load.message = fmt::format("Failed to read permissions file {}: {}", platform::path_to_utf8(path), text.error().message());
        return load;
    }
    // The file is read as UTF-8 text: other bytes are a failure to read, not to parse.
    if (!text::is_valid_utf8(*text)) {
        load.message =
            fmt::format("Failed to read permissions file {}: stream did not contain valid UTF-8", platform::path_to_utf8(path));
        return load;
    }
    auto file = PermissionsFile::deserialize(*text);
    if (!file) {
        load.message = fmt::format("Failed to parse permissions file {}: {}", platform::path_to_utf8(path), file.error().to_string());
        return load;
    }
    // Checked after parsing, so a file of another version whose shape does not fit reports a parse
    // error instead.
    if (file->version != PermissionsFile::kSupportedVersion) {
        load.message = fmt::format("Unsupported permissions file schema version {} in {} (expected {})", file->version,
                                   platform::path_to_utf8(path), PermissionsFile::kSupportedVersion);
        return load;
    }
    // Passed on as stored: expires_at and version_range are not evaluated here.
    load.decisions = std::move(file->decisions);
    return load;
}

}  // namespace config
