/*
 * Stores artifact records as JSON files in a folder named after their system, and reads them back.
 * Listing resolves the folder, drains it record by record and sorts the result; writing checks
 * both names, creates the folder and then replaces the target file. Both directions derive the
 * folder from the library and system id in the same way, so a saved record is found again under
 * its own `system_id`.
 */
#include "workspace/artifact_library.hpp"
#include "workspace/workspace_dirs.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>

#include "platform/environment.hpp"
#include "platform/atomic_file.hpp"
#include "platform/file.hpp"
#include "workspace/safe_path.hpp"

namespace workspace {

std::optional<Artifact> read_next_artifact(workspace::DirListing& listing) {
    while (auto path = listing.next()) {
        if (!workspace::has_json_extension(workspace::file_name_text(*path))) continue;
        auto text = workspace::read_text_file(*path);
        if (!text) continue;
        // A record that fails to parse falls through to the next entry instead of ending the loop.
        if (auto record = Artifact::deserialize(*text)) return std::move(*record);
    }
    return std::nullopt;
}

error::Result<std::vector<Artifact>> list_artifacts(const std::filesystem::path& library, std::string_view system_id) {
    std::vector<Artifact> out;
    auto folder = workspace::child_path(library, system_id);
    if (!folder) return out;
    // Tested before opening, so that a missing folder means no artifacts yet while a folder that
    // cannot be opened is an error.
    if (!workspace::has_metadata(*folder)) return out;
    auto listing = workspace::DirListing::open(*folder);
    if (!listing) return error::fail(error::Error::io(listing.error()));
    while (auto record = read_next_artifact(*listing)) out.push_back(std::move(*record));
    // std::string compares bytes as unsigned, a prefix sorting first.
    std::stable_sort(out.begin(), out.end(),
                     [](const Artifact& a, const Artifact& b) { return a.created_at > b.created_at; });
    return out;
}

error::Result<std::filesystem::path> write_artifact(const std::filesystem::path& library, const Artifact& record) {
    auto folder = workspace::child_path(library, record.system_id);
    // Both ids become parts of the path, so they are checked before anything on disk is touched.
    if (!folder || !workspace::is_plain_name(record.id))
        return error::fail(error::Error::validation(fmt::format(
            "save artifact {}: the system id `{}` or record id is not a plain name", record.id, record.system_id)));
    // A linked folder is refused; any other failure to create it is reported as the I/O error.
    if (auto made = workspace::make_workspace_dirs(*folder); !made && made.error().ends_with(WRITE_THROUGH_LINK))
        return error::fail(error::Error::validation(fmt::format("save artifact {}: {}", record.id, made.error())));
    std::error_code ec;
    // A failure above that was not about a link falls through to here, where this second attempt
    // supplies the error code to report. A folder that already exists sets none.
    std::filesystem::create_directories(*folder, ec);
    if (ec) return error::fail(error::from_error_code(ec, *folder));
    // The extension is appended to the text, so id "a.b" gives "a.b.json" and keeps its own dot
    // part.
    auto target = *folder / platform::path_from_utf8(record.id + ".json");
    if (auto written = platform::replace_file_atomically(target, record.to_written_form()); !written)
        return error::fail(error::Error::io(written.error()));
    return target;
}

}  // namespace workspace
