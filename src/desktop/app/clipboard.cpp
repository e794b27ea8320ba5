/*
 * Copies text through the platform clipboard and turns its error codes into user-facing text: Busy
 * has its own message and every other error shares one.
 */
#include "desktop/app/clipboard.hpp"

#include "platform/clipboard.hpp"

namespace desktop {

std::expected<void, std::string> copy_to_clipboard(std::string_view text) {
    auto copied = platform::copy_text_to_clipboard(text);
    if (copied) return {};
    if (copied.error() == platform::ClipboardError::Busy)
        return std::unexpected(
            "Failed to copy to clipboard: The native clipboard is not accessible due to being held by another party.");
    return std::unexpected(
        "Failed to copy to clipboard: Unknown error while interacting with the clipboard: Could not place the "
        "specified text to the clipboard");
}

ClipboardWriter clipboard_writer(ClipboardWriter toolkit_copy) {
    // A missing toolkit writer also selects the native one, so the returned function can always be
    // called.
    if (platform::native_clipboard_available() || !toolkit_copy)
        return [](const std::string& text) { return copy_to_clipboard(text); };
    return toolkit_copy;
}

}  // namespace desktop
