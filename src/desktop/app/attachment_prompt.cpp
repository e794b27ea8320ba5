/*
 * Turns attached paths into readable entries and puts them ahead of the user's message.
 * build_attachment_prompt hands each path to attachment_entry, which resolves it, queries its
 * status once and sends directories to folder_entry and everything else to file_entry. Entries
 * keep the order of the paths, and the first one that fails ends the build with its error, so no
 * partial prompt is returned.
 */
#include "desktop/app/attachment_prompt.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "text/ascii_case.hpp"
#include "desktop/common/text.hpp"
#include "desktop/common/byte_size.hpp"
#include "desktop/common/path_text.hpp"
#include "text/utf8.hpp"
#include "platform/io_error.hpp"
#include "platform/environment.hpp"

namespace desktop {
namespace {

namespace fs = std::filesystem;

// Entries must be lower case and without the dot, because they are compared with the lowered
// extension: "Main.CPP" is looked up as "cpp".
constexpr std::array<std::string_view, 29> kTextExtensions{
    "c",   "h",   "md",  "rs",  "js",  "ts",  "py",  "sh",   "go",   "kt",   "rb",   "txt",  "yml",  "csv",  "tsx",
    "jsx", "css", "xml", "sql", "cpp", "hpp", "php", "log", "toml", "json", "yaml", "html", "java", "swift"};
constexpr std::array<std::string_view, 7> kImageExtensions{"png", "jpg", "gif", "bmp", "jpeg", "webp", "tiff"};

std::string os_error(const std::error_code& ec) { return platform::io_error_from_error_code(ec).message(); }

// The text after the last "." of the file name; none when the name has no dot or starts
// with its only one.
std::optional<std::string> extension_of(const fs::path& path) {
    const std::string name = path_text(path.filename());
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return std::nullopt;
    return name.substr(dot + 1);
}

std::expected<std::string, std::string> folder_entry(const fs::path& path, const std::string& shown) {
    std::error_code ec;
    fs::directory_iterator it(path, ec);
    if (ec) return std::unexpected(fmt::format("Could not read folder {}: {}", shown, os_error(ec)));
    std::vector<std::string> names;
    // A failed increment turns the iterator into the end one, so an error partway leaves the names
    // read so far as the listing.
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        // Names that are not valid Unicode are passed over.
        if (auto name = platform::path_to_utf8_exact(it->path().filename())) names.push_back(std::move(*name));
    }
    // Directory order is unspecified; sorting before the cut makes the same folder give the same
    // names. With 20 entries the first 12 in byte order are listed.
    std::ranges::sort(names);
    if (names.size() > 12) names.resize(12);
    const std::string listed = names.empty() ? std::string("(empty)") : fmt::format("{}", fmt::join(names, ", "));
    return fmt::format("- Folder: {}\n  Entries: {}\n  Use directory tools if deeper inspection is needed.", shown,
                       listed);
}

std::expected<std::string, std::string> file_entry(const fs::path& path, const std::string& shown,
                                                   const fs::file_status& status) {
    std::error_code ec;
    const bool regular = fs::is_regular_file(status);
    const std::uint64_t length = regular ? fs::file_size(path, ec) : 0;
    // On failure file_size returns the largest possible value, not 0, so ec has to be checked
    // before length is used. Non-regular files never set ec here and count as 0 bytes.
    const std::string size = format_byte_size(ec ? 0 : length);
    const std::optional<std::string> extension = extension_of(path);
    const std::string kind = extension ? text::ascii_lower(*extension) : std::string();
    // A FIFO or device named like a text file is never opened: reading it could block.
    if (extension && regular && std::ranges::find(kTextExtensions, kind) != kTextExtensions.end()) {
        auto excerpt = text_excerpt(path);
        if (!excerpt) return std::unexpected(fmt::format("Could not read text attachment {}: {}", shown, excerpt.error()));
        return fmt::format("- Text file: {}\n  Size: {}\n  Content excerpt:\n{}", shown, size, *excerpt);
    }
    // Unlike the text branch this one does not ask for a regular file: image_dimensions makes that
    // check itself and answers "unknown" otherwise.
    if (extension && std::ranges::find(kImageExtensions, kind) != kImageExtensions.end())
        return fmt::format(
            "- Image file: {}\n  Size: {}\n  Dimensions: {}\n  Note: Attached as a local path for tool-based inspection.",
            shown, size, image_dimensions(path));
    return fmt::format("- File: {}\n  Size: {}\n  Type: {}\n  Note: Attached as a local path for tool-based inspection.",
                       shown, size, extension ? kind : std::string("unknown"));
}

std::expected<std::string, std::string> attachment_entry(const std::string& typed) {
    // The char8_t string makes the path constructor read the bytes as UTF-8; a plain char string
    // would be taken in the native narrow encoding, which can differ on Windows.
    const fs::path given = fs::path(std::u8string(typed.begin(), typed.end()));
    std::error_code ec;
    fs::path path = fs::canonical(given, ec);
    // A path that cannot be resolved is kept as given, so the status call below decides whether it
    // fails and the error still names it.
    if (ec) path = given;
    const std::string shown = path_text(path);
    const fs::file_status status = fs::status(path, ec);
    if (ec) return std::unexpected(fmt::format("Could not read attachment {}: {}", shown, os_error(ec)));
    if (fs::is_directory(status)) return folder_entry(path, shown);
    return file_entry(path, shown, status);
}

}  // namespace

std::expected<std::string, std::string> build_attachment_prompt(std::string_view message,
                                                                const std::vector<std::string>& paths) {
    if (message.empty() && paths.empty())
        return std::unexpected(std::string("Message and attachments cannot both be empty"));
    if (paths.empty()) return std::string(message);
    std::vector<std::string> entries;
    for (const auto& path : paths) {
        auto entry = attachment_entry(path);
        if (!entry) return std::unexpected(std::move(entry.error()));
        entries.push_back(std::move(*entry));
    }
    return fmt::format("Local attachments supplied from the native desktop composer:\n{}\n\n{}",
                       fmt::join(entries, "\n\n"),
                       message.empty() ? std::string_view("Please inspect the attached local paths and help with them.")
                                       : message);
}

}  // namespace desktop
