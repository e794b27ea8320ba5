#pragma once

#include "desktop/app/desktop_app.hpp"
#include "desktop/views/view_context.hpp"

// The bottom of the Chat thread column: the route the next prompt uses, every notice that says
// why sending may not work (with the key repair and the retry offers), the prompt and
// attachment inputs and the list of attachments.

namespace desktop::views {

// The key of the prompt input, so notices that come and go above it never replace it.
inline constexpr const char* COMPOSER_INPUT_KEY = "composer-prompt";

Element view_composer(const DesktopApp& app);

}  // namespace desktop::views
