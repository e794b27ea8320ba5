// The parts of the file layer that are the same on every OS, built on the OS bodies.
#include "platform/file.hpp"
#include "platform/environment.hpp"

#include <fmt/format.h>

namespace platform {

// A destructor cannot report a failed close; callers who care call close() first.
File::~File() { (void)close(); }

// The source gets -1, the mark for no open file, so that only one object closes the handle.
File::File(File&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        (void)close();
        handle_ = other.handle_;
        other.handle_ = -1;
    }
    return *this;
}

// Walks down from the root: "/a/b" is tried as "/", "/a", then "/a/b". Folders made before a
// failure stay.
std::expected<void, error::IoError> create_private_directories(const std::filesystem::path& directory) {
    std::filesystem::path current;
    for (const auto& part : directory) {
        current /= part;
        std::error_code ec;
        if (std::filesystem::is_directory(current, ec)) continue;
        if (!std::filesystem::create_directory(current, ec)) {
            if (ec) return std::unexpected(error::IoError::from_error_code(ec));
            continue;  // made meanwhile by someone else
        }
#ifndef _WIN32
        // Reached only for a folder just created, so existing ones keep their permissions. The
        // explicit set makes the result independent of the umask.
        std::filesystem::permissions(current, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                                     ec);
        if (ec) return std::unexpected(error::IoError::from_error_code(ec));
#endif
    }
    return {};
}

// The handle closes on return, leaving the empty file behind.
std::expected<void, error::IoError> create_private_file(const std::filesystem::path& path) {
    auto made = File::open(path, OpenMode::CreateNew, 0600);
    std::error_code ec;
    // Already there (a link included): whoever opens it next judges it.
    if (!made && !std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return std::unexpected(made.error());
    return {};
}

error::IoError not_regular_file_error(const std::filesystem::path& path) {
    return error::IoError::described(fmt::format("not a regular file: {}", platform::path_to_utf8(path))).at(path);
}

std::expected<std::string, error::IoError> read_file(const std::filesystem::path& path) {
    auto file = File::open(path, OpenMode::Read);
    if (!file) return std::unexpected(file.error());
    std::string out;
    // The size is only a hint for reserving memory; the loop reads until end of file, so a file
    // that grows or reports no size is still read through.
    if (auto size = file->size(); size) out.reserve(static_cast<std::size_t>(*size));
    char buffer[65536];
    for (;;) {
        auto n = file->read(buffer, sizeof buffer);
        if (!n) return std::unexpected(n.error());
        if (*n == 0) break;
        out.append(buffer, *n);
    }
    return out;
}

}  // namespace platform
