/*
 * Wraps folder listing and whole-file reading so that filesystem failures come back as return
 * values; the std::filesystem calls that touch the disk take an error_code for this. DirListing is
 * opened first and then drained with next().
 */
#include "workspace/record_folder.hpp"
#include "platform/environment.hpp"

#include <system_error>

#include "text/utf8.hpp"
#include "platform/file.hpp"

namespace workspace {

std::expected<DirListing, error::IoError> DirListing::open(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return std::unexpected(error::IoError::from_error_code(ec).at(folder));
    return DirListing(std::move(it));
}

std::optional<std::filesystem::path> DirListing::next() {
    // A fresh iterator already stands on the first entry, so the first call must not advance: a
    // folder with a and b gives a, b, then nullopt. The end test comes first because incrementing
    // an end iterator is undefined.
    if (started_ && it_ != std::filesystem::directory_iterator()) {
        std::error_code ec;
        it_.increment(ec);
        if (ec) it_ = std::filesystem::directory_iterator();
    }
    started_ = true;
    if (it_ == std::filesystem::directory_iterator()) return std::nullopt;
    return it_->path();
}

bool has_metadata(const std::filesystem::path& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    return !ec && std::filesystem::exists(status);
}

bool has_json_extension(std::string_view file_name) {
    const auto dot = file_name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    return file_name.substr(dot + 1) == "json";
}

std::optional<std::string> read_text_file(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    auto bytes = platform::read_file(path);
    if (!bytes || !text::is_valid_utf8(*bytes)) return std::nullopt;
    return std::move(*bytes);
}

std::string file_name_text(const std::filesystem::path& path) { return platform::path_to_utf8(path.filename()); }

}  // namespace workspace
