#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "desktop/app/desktop_message.hpp"
#include "ui/element.hpp"

namespace desktop::views {

using Element = ui::Element<DesktopMessage>;

// The only outside facts a view may use besides the state: the current time, taken once per
// pass, and whether a folder exists (a stat, never a read). Tests fake both.
struct ViewContext {
    std::int64_t now_ms = 0;
    std::function<bool(const std::string&)> folder_exists = [](const std::string&) { return false; };
};

}  // namespace desktop::views
