/*
 * Asks Windows for the running program's path, growing the buffer until it fits.
 */
#include <windows.h>

#include <string>

#include "platform/executable.hpp"

namespace platform {

std::optional<std::filesystem::path> executable_path() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return std::nullopt;
        // A length equal to the buffer size means the path was cut off.
        if (length < buffer.size()) {
            buffer.resize(length);
            return std::filesystem::path(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace platform
