#include <chrono>
#include <limits>
#include <system_error>

#include "session_index/index_rows.hpp"

namespace session_index {

namespace {

using FileTime = std::filesystem::file_time_type;

struct Metadata {
    std::uint64_t size = 0;
    FileTime modified;
};

std::expected<Metadata, std::error_code> metadata(const std::filesystem::path& path) {
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    if (ec) return std::unexpected(ec);
    Metadata m;
    if (std::filesystem::is_regular_file(status)) {
        m.size = std::filesystem::file_size(path, ec);
        if (ec) return std::unexpected(ec);
    }
    m.modified = std::filesystem::last_write_time(path, ec);
    if (ec) return std::unexpected(ec);
    return m;
}

std::int64_t epoch_ms(FileTime t) {
    auto system = std::chrono::file_clock::to_sys(t);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(system.time_since_epoch()).count();
    return ms < 0 ? 0 : static_cast<std::int64_t>(ms);
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

}  // namespace

bool has_extension(const std::filesystem::path& path, std::string_view ext) {
    auto name = path.filename().string();
    auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || name == "..") return false;
    return std::string_view(name).substr(dot + 1) == ext;
}

error::Result<FileStats> own_file_stats(const std::filesystem::path& path) {
    auto own = metadata(path);
    if (!own) return error::fail(error::from_error_code(own.error(), path));
    return FileStats{epoch_ms(own->modified), own->size};
}

error::Result<FileStats> session_file_stats(const std::filesystem::path& path) {
    auto own = metadata(path);
    if (!own) return error::fail(error::from_error_code(own.error(), path));
    std::uint64_t size = own->size;
    FileTime latest = own->modified;
    if (has_extension(path, "sqlite")) {
        for (const char* suffix : {"-wal", "-shm"}) {
            auto companion = metadata(std::filesystem::path(path.native() + suffix));
            if (!companion) continue;
            size = saturating_add(size, companion->size);
            if (companion->modified > latest) latest = companion->modified;
        }
    }
    return FileStats{epoch_ms(latest), size};
}

}  // namespace session_index
