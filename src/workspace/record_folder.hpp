#pragma once

// Shared pieces of the readers of record folders (one JSON record per file).

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/io_error.hpp"

namespace workspace {

// An open listing of one folder, in the order the platform lists it. Move-only; not
// thread-safe.
class DirListing {
public:
    // Opens the listing; the platform's error when the folder cannot be listed (missing,
    // a plain file, access denied).
    static std::expected<DirListing, error::IoError> open(const std::filesystem::path& folder);

    // The next entry's full path, or nullopt once the listing is exhausted. Entries the
    // platform fails to deliver end the listing early rather than being retried.
    std::optional<std::filesystem::path> next();

private:
    explicit DirListing(std::filesystem::directory_iterator it) : it_(std::move(it)) {}
    std::filesystem::directory_iterator it_;
    bool started_ = false;
};

// Whether the metadata of `path` can be read, links followed (false when it is missing).
bool has_metadata(const std::filesystem::path& path);

// Whether the extension of `file_name` (the text after its last ".", that dot not being
// the first character) is exactly "json": a.json and ..json yes; a.JSON, .json, json no.
bool has_json_extension(std::string_view file_name);

// The whole content of a regular file (links followed) when it is valid UTF-8; nullopt
// for folders, devices, pipes, unreadable files and invalid UTF-8. Pipes are refused
// before opening so that a stray FIFO cannot block a reader.
std::optional<std::string> read_text_file(const std::filesystem::path& path);

// The file name of `path` as text (bytes as stored on POSIX).
std::string file_name_text(const std::filesystem::path& path);

}  // namespace workspace
