/*
 * Opens a path for reading, then asks the opened handle for its type and returns the file only
 * when it is a disk file.
 */
#include <windows.h>

#include "platform/file.hpp"

namespace platform {

std::expected<File, error::IoError> File::open_regular(const std::filesystem::path& path) {
    auto file = File::open(path, OpenMode::Read);
    if (!file) return file;
    if (::GetFileType(reinterpret_cast<HANDLE>(file->native_handle())) != FILE_TYPE_DISK) {
        return std::unexpected(error::IoError::described("not a regular file"));
    }
    return file;
}

}  // namespace platform
