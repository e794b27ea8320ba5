#pragma once

// Copying a text to the system clipboard.

#include <expected>
#include <string>
#include <string_view>

namespace desktop {

// The native clipboard (Windows). Errors: "Failed to copy to clipboard: The native clipboard
// is not accessible due to being held by another party." and "Failed to copy to clipboard:
// Unknown error while interacting with the clipboard: Could not place the specified text to
// the clipboard".
std::expected<void, std::string> copy_to_clipboard(std::string_view text);

}  // namespace desktop
