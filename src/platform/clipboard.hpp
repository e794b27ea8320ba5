#pragma once

// The system clipboard where the OS offers one without a toolkit (Windows). Elsewhere the
// window's toolkit owns the clipboard and `native_clipboard_available` is false.

#include <expected>
#include <string_view>

namespace platform {

enum class ClipboardError {
    Busy,         // another program kept it open through every attempt
    Failed,       // the text could not be converted, stored or handed over
    Unsupported,  // no native clipboard on this platform
};

bool native_clipboard_available();

// Places `utf8` on the clipboard as Unicode text. Opening is tried 6 times, 5 ms apart.
std::expected<void, ClipboardError> copy_text_to_clipboard(std::string_view utf8);

}  // namespace platform
