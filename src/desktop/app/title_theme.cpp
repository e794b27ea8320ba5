// The window title, the palette and the interface language of the state.

#include <array>
#include <string>

#include <fmt/format.h>

#include "desktop/app/app_state.hpp"
#include "desktop/common/language.hpp"
#include "desktop/app/tab_names.hpp"
#include "desktop/common/text.hpp"
#include "desktop/common/theme_mode.hpp"
#include "desktop/model/snapshot.hpp"

namespace desktop {
namespace {

struct TabName {
    std::string_view english;
    std::string_view chinese;
};

// Indexed by the numeric value of Tab, so the rows must keep the enum's order. A tab whose value
// is 8 or more would make `at` in tab_name throw std::out_of_range.
constexpr std::array<TabName, 8> TAB_NAMES{{{"Chat", "对话"},
                                            {"Sessions", "会话"},
                                            {"Agents", "分工"},
                                            {"Channels", "接入"},
                                            {"Skills", "技能"},
                                            {"Automations", "控制台"},
                                            {"Security", "安全"},
                                            {"Settings", "设置"}}};

}  // namespace

// The returned view points at a string literal, so it stays valid for the whole run.
std::string_view tab_name(Tab tab, bool chinese) {
    const TabName& name = TAB_NAMES.at(static_cast<std::size_t>(tab));
    return chinese ? name.chinese : name.english;
}

bool DesktopApp::is_chinese() const {
    return interface_is_chinese(drafts.language_draft, snapshot->context.defaults.desktop_language);
}

// The language is decided anew on each call, so a changed draft shows in the next text asked for.
std::string DesktopApp::localized(std::string_view english, std::string_view chinese) const {
    return std::string(is_chinese() ? chinese : english);
}

std::string DesktopApp::title() const {
    return fmt::format("varnock · {}", tab_name(selected_tab, is_chinese()));
}

// A draft that is blank after trimming, such as "  ", gives way to the theme in the snapshot.
// Whatever does not parse as light ends in the dark palette.
Palette DesktopApp::theme() const {
    std::string_view draft = desktop::trim(drafts.theme_draft);
    std::string_view chosen = draft.empty() ? std::string_view(snapshot->context.defaults.desktop_theme) : draft;
    return parse_theme_mode(chosen) == ThemeMode::Light ? Palette::Light : Palette::Dark;
}

}  // namespace desktop
