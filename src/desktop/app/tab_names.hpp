#pragma once

#include <string_view>

#include "desktop/model/navigation.hpp"

namespace desktop {

// The tab's name in the title, the rail, the breadcrumb and the sidebar header: "Chat" …
// "Settings", or "对话" … "设置".
std::string_view tab_name(Tab tab, bool chinese);

}  // namespace desktop
