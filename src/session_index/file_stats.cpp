/*
 * Measures a file's size and modification time for the session index. For SQLite sessions it folds
 * in the companion files, so that a change held there shows in the result.
 */
#include <chrono>
#include <limits>
#include <system_error>

#include "session_index/index_rows.hpp"
#include "platform/environment.hpp"
#include "platform/file_status.hpp"

namespace session_index {

namespace {

using platform::FileTime;

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    // Compares before adding, so a sum past the maximum stays at the maximum and does not wrap to
    // a small size.
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

}  // namespace

bool has_extension(const std::filesystem::path& path, std::string_view ext) {
    auto name = platform::path_to_utf8(path.filename());
    auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || name == "..") return false;
    // The comparison is case-sensitive and takes the extension without its dot: "a.sqlite" matches
    // "sqlite", "a.SQLITE" does not.
    return std::string_view(name).substr(dot + 1) == ext;
}

error::Result<FileStats> own_file_stats(const std::filesystem::path& path) {
    auto own = platform::file_status(path);
    if (!own) return error::fail(error::Error::io(std::move(own.error())));
    return FileStats{platform::epoch_ms(own->modified), own->size};
}

error::Result<FileStats> session_file_stats(const std::filesystem::path& path) {
    auto own = platform::file_status(path);
    if (!own) return error::fail(error::Error::io(std::move(own.error())));
    std::uint64_t size = own->size;
    FileTime latest = own->modified;
    if (has_extension(path, "sqlite")) {
        // In WAL mode recent writes can sit in "-wal" while the main file is unchanged. Sizes are
        // added and the latest time wins: 4096, 8192 and 32768 bytes give 45056.
        for (const char* suffix : {"-wal", "-shm"}) {
            auto companion_path = path;
            companion_path += suffix;
            auto companion = platform::file_status(companion_path);
            // Companions come and go with connections, so an unreadable one is skipped; only the
            // main file's failure is an error.
            if (!companion) continue;
            size = saturating_add(size, companion->size);
            if (companion->modified > latest) latest = companion->modified;
        }
    }
    return FileStats{platform::epoch_ms(latest), size};
}

}  // namespace session_index
