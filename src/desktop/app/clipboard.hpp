#pragma once

// Copying a text to the system clipboard.

#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace desktop {

// The native clipboard (Windows). Errors: "Failed to copy to clipboard: The native clipboard
// is not accessible due to being held by another party." and "Failed to copy to clipboard:
// Unknown error while interacting with the clipboard: Could not place the specified text to
// the clipboard".
std::expected<void, std::string> copy_to_clipboard(std::string_view text);

// Places a text on the clipboard; main thread only.
using ClipboardWriter = std::function<std::expected<void, std::string>(const std::string& text)>;

// The native clipboard where the platform has one, else `toolkit_copy` (when given).
ClipboardWriter clipboard_writer(ClipboardWriter toolkit_copy);

}  // namespace desktop
