// The parts of the file layer that are the same on every OS, built on the OS bodies.
#include "platform/file.hpp"

#include "platform/file_internal.hpp"

namespace platform {

File::~File() { (void)close(); }

File::File(File&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        (void)close();
        handle_ = other.handle_;
        other.handle_ = -1;
    }
    return *this;
}

std::expected<std::string, error::IoError> read_file(const std::filesystem::path& path) {
    auto file = File::open(path, OpenMode::Read);
    if (!file) return std::unexpected(file.error());
    std::string out;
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

std::expected<void, error::IoError> replace_file_atomically(const std::filesystem::path& target, std::string_view bytes,
                                                     ReplaceOptions options) {
    auto temp = create_temp_beside(target, options.mode_bits);
    if (!temp) return std::unexpected(temp.error());
    auto fail = [&](error::IoError e) -> std::expected<void, error::IoError> {
        (void)temp->file.close();
        std::error_code ignored;
        std::filesystem::remove(temp->path, ignored);
        return std::unexpected(std::move(e));
    };
    if (auto r = temp->file.write_all(bytes); !r) return fail(r.error());
    if (auto r = temp->file.sync(); !r) return fail(r.error());
    if (auto r = temp->file.close(); !r) return fail(r.error());
    if (auto r = rename_replace(temp->path, target); !r) return fail(r.error());
    sync_directory(target.parent_path());
    return {};
}

}  // namespace platform
