#include "desktop/app/clipboard.hpp"

#include "desktop/app/opener.hpp"
#include "desktop/app/system_actions.hpp"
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

std::shared_ptr<const SystemActions> standard_system_actions() {
    static const auto actions = std::make_shared<const SystemActions>(SystemActions{
        [](const std::string& text) { return copy_to_clipboard(text); },
        [](const std::string& path) { return open_path(path); },
    });
    return actions;
}

std::shared_ptr<const SystemActions> with_toolkit_clipboard(
    std::function<std::expected<void, std::string>(const std::string&)> toolkit_copy) {
    if (platform::native_clipboard_available() || !toolkit_copy) return standard_system_actions();
    return std::make_shared<const SystemActions>(
        SystemActions{std::move(toolkit_copy), [](const std::string& path) { return open_path(path); }});
}

}  // namespace desktop
