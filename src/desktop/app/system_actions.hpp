#pragma once

// The two system services update calls directly for user actions: placing a text on the
// clipboard and showing a path in the file manager. Each returns the error text update shows.
// The window replaces the clipboard where the toolkit owns it; tests replace both.

#include <expected>
#include <functional>
#include <memory>
#include <string>

namespace desktop {

struct SystemActions {
    std::function<std::expected<void, std::string>(const std::string& text)> copy_text;
    std::function<std::expected<void, std::string>(const std::string& path)> open_path;
};

// The platform's clipboard and opener (see clipboard.hpp and opener.hpp).
std::shared_ptr<const SystemActions> standard_system_actions();

// The standard actions, copying with `toolkit_copy` where the platform has no native
// clipboard of its own.
std::shared_ptr<const SystemActions> with_toolkit_clipboard(
    std::function<std::expected<void, std::string>(const std::string&)> toolkit_copy);

}  // namespace desktop
