/*
 * Lower-cases text by going from UTF-8 to UTF-16, through the system's mapping and back; an empty
 * conversion or a failed sizing call returns the input unchanged.
 */
#include "platform/case_map.hpp"

#include <windows.h>

#include "platform/wide_text_windows.hpp"

namespace platform {

std::string lower_case(std::string_view utf8) {
    std::wstring wide = windows::wide_from_utf8(utf8);
    if (wide.empty()) return std::string(utf8);
    const int length = static_cast<int>(wide.size());
    // With no destination buffer the call returns the length needed; passing the source length
    // explicitly leaves the terminator out of the count.
    const int size = ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, wide.c_str(), length, nullptr, 0,
                                     nullptr, nullptr, 0);
    if (size <= 0) return std::string(utf8);
    std::wstring lowered(static_cast<std::size_t>(size), L'\0');
    ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, wide.c_str(), length, lowered.data(), size, nullptr,
                    nullptr, 0);
    return windows::utf8_from_wide_lossy(lowered);
}

}  // namespace platform
