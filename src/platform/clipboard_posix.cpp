/*
 * Reports that no native clipboard exists and refuses every copy with Unsupported.
 */
#include "platform/clipboard.hpp"

namespace platform {

bool native_clipboard_available() { return false; }

std::expected<void, ClipboardError> copy_text_to_clipboard(std::string_view) {
    return std::unexpected(ClipboardError::Unsupported);
}

}  // namespace platform
