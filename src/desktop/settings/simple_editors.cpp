/*
 * Stores single desktop preferences in the global settings. Each saver first reduces its input to
 * the value to be stored, then hands it to save_one_value with a pair of keys and two message
 * templates. That helper does the writing and the reporting for all of them, so a further
 * preference needs only a value function and one more call.
 */
#include "desktop/settings/simple_editors.hpp"

#include <fmt/format.h>

#include "desktop/common/language.hpp"
#include "desktop/common/text.hpp"
#include "desktop/common/theme_mode.hpp"
#include "desktop/settings/patch_writer.hpp"

namespace desktop::settings {

namespace {

// Describes one preference for save_one_value. The views do not own their text; the savers here
// pass string literals, which outlive the call. `saved_text` takes two placeholders, the file path
// and then the value, while `failed_text` takes one, the error.
struct OneValue {
    std::string_view camel_key;
    std::string_view snake_key;
    std::string_view saved_text;
    std::string_view failed_text;
};

// Both spellings go into one patch with the same value, so readers of either key agree.
SaveOutcome save_one_value(const SettingsPaths& paths, const OneValue& what, const std::string& value) {
    nlohmann::json patch = nlohmann::json::object();
    patch[std::string(what.camel_key)] = value;
    patch[std::string(what.snake_key)] = value;
    auto written = write_patch(Scope::Global, paths, std::move(patch));
    // The templates arrive as data, so fmt cannot check them at compile time. A template that asks
    // for more arguments than are passed here would throw when the message is built.
    if (!written) return SaveOutcome::err(fmt::format(fmt::runtime(what.failed_text), written.error()));
    return SaveOutcome::ok(fmt::format(fmt::runtime(what.saved_text), path_text(*written), value));
}

}  // namespace

// " dev " is stored as "dev", and a text of spaces as "main", so the stored id is never empty.
std::string starter_agent_value(std::string_view profile_id) {
    const auto trimmed = desktop::trim(profile_id);
    return trimmed.empty() ? std::string("main") : std::string(trimmed);
}

// The result points at a literal, so it stays valid after the input text is gone.
std::string_view language_value(std::string_view language) {
    return is_chinese_language(language) ? "zh" : "en";
}

std::string_view theme_value(std::string_view theme) {
    // Only the light words give the light theme; dark, system and anything else store dark.
    return parse_theme_mode(theme) == ThemeMode::Light ? "light" : "dark";
}

SaveOutcome save_default_profile(const SettingsPaths& paths, std::string_view profile_id) {
    return save_one_value(
        paths,
        {"starterAgent", "starter_agent", "Default profile saved to {} ({})", "Failed to save default profile: {}"},
        starter_agent_value(profile_id));
}

SaveOutcome save_desktop_language(const SettingsPaths& paths, std::string_view language) {
    return save_one_value(paths,
                          {"desktopLanguage", "desktop_language", "Desktop language saved to {} ({})",
                           "Failed to save desktop language: {}"},
                          std::string(language_value(language)));
}

SaveOutcome save_desktop_theme(const SettingsPaths& paths, std::string_view theme) {
    return save_one_value(
        paths, {"desktopTheme", "desktop_theme", "Desktop theme saved to {} ({})", "Failed to save desktop theme: {}"},
        std::string(theme_value(theme)));
}

}  // namespace desktop::settings
