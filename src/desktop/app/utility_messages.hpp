#pragma once

// Messages: Copying a text and opening a path, from many views, and their outcomes.

#include <optional>
#include <string>
#include <string_view>

namespace desktop {

struct CopyText {
    static constexpr std::string_view name = "CopyText";
    std::string text;
    bool operator==(const CopyText&) const = default;
};

struct OpenPath {
    static constexpr std::string_view name = "OpenPath";
    std::string path;
    bool operator==(const OpenPath&) const = default;
};

// The opener's end: no error, or the text to show.
struct PathOpened {
    static constexpr std::string_view name = "PathOpened";
    std::string path;
    std::optional<std::string> error;
    bool operator==(const PathOpened&) const = default;
};

// The window placed (or failed to place) the asked-for text on the clipboard.
struct ClipboardWritten {
    static constexpr std::string_view name = "ClipboardWritten";
    std::string success;  // the status text of a copy that worked
    std::optional<std::string> error;
    bool operator==(const ClipboardWritten&) const = default;
};

}  // namespace desktop
