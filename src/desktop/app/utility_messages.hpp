#pragma once

// Messages: Copying a text and opening a path, from many views.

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

}  // namespace desktop
