/*
 * Puts text on the Windows clipboard in three stages: open with retries, store, close. The close
 * follows whether or not storing worked, since an open clipboard blocks other programs.
 */
#include <windows.h>

#include <chrono>
#include <thread>

#include "platform/clipboard.hpp"

namespace platform {
namespace {

constexpr int kOpenAttempts = 6;

bool open_clipboard() {
    for (int attempt = 1; attempt <= kOpenAttempts; ++attempt) {
        if (OpenClipboard(nullptr)) return true;
        // No wait after the last attempt, so giving up takes five waits, at least 25 ms.
        if (attempt < kOpenAttempts) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Closed as the anonymous token, so that clipboard monitors of other sessions learn nothing of
// this process's identity.
void close_clipboard() {
    const bool impersonating = ImpersonateAnonymousToken(GetCurrentThread()) != 0;
    CloseClipboard();
    if (impersonating) RevertToSelf();
}

bool place_text(std::string_view utf8) {
    const int length = static_cast<int>(utf8.size());
    int units = 0;
    // MultiByteToWideChar rejects a zero length, so empty text skips it and only the terminator is
    // stored.
    if (length > 0) {
        units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
        if (units == 0) return false;
    }
    // The two UTF-8 bytes of é become one unit, so with the terminator 4 bytes are requested.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(wchar_t) * (static_cast<SIZE_T>(units) + 1));
    if (memory == nullptr) return false;
    auto* buffer = static_cast<wchar_t*>(GlobalLock(memory));
    if (buffer == nullptr) {
        GlobalFree(memory);
        return false;
    }
    if (units > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, buffer, units);
    buffer[units] = L'\0';
    GlobalUnlock(memory);
    // Emptied only now, so a failed sizing or allocation leaves the old content in place.
    EmptyClipboard();
    if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) {
        // After a failed hand-over the memory is still ours to free.
        GlobalFree(memory);
        return false;
    }
    return true;  // the clipboard owns the memory now
}

}  // namespace

bool native_clipboard_available() { return true; }

std::expected<void, ClipboardError> copy_text_to_clipboard(std::string_view utf8) {
    if (!open_clipboard()) return std::unexpected(ClipboardError::Busy);
    const bool placed = place_text(utf8);
    close_clipboard();
    if (!placed) return std::unexpected(ClipboardError::Failed);
    return {};
}

}  // namespace platform
