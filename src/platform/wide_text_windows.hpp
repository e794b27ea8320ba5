#pragma once

// UTF-8 and UTF-16 conversions shared by the Windows bodies of this folder.

#include <optional>
#include <string>
#include <string_view>

namespace platform::windows {

// UTF-8 to UTF-16; invalid sequences become U+FFFD.
std::wstring wide_from_utf8(std::string_view utf8);
// UTF-16 to UTF-8; unpaired surrogates become U+FFFD (for texts shown to the user).
std::string utf8_from_wide_lossy(std::wstring_view wide);
// UTF-16 to UTF-8; nullopt when the text holds an unpaired surrogate.
std::optional<std::string> utf8_from_wide(std::wstring_view wide);

}  // namespace platform::windows
