/*
 * Builds the card that asks whether to trust the programs found in a workspace folder, in Chinese
 * or English as the app is set. The scan held by the app supplies both the program names and the
 * path shown. The buttons only carry a TrustWorkspace or DismissWorkspaceTrust message; nothing
 * here changes the app, which arrives by const reference.
 */
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "desktop/views/kit.hpp"
#include "desktop/views/pages.hpp"

namespace desktop::views {

namespace {

using M = DesktopMessage;

// Puts "./" before each name and joins them with commas, so build and run become "./build, ./run";
// no names give an empty string.
std::string program_list(const WorkspaceTrustScan& scan) {
    std::vector<std::string> names;
    for (const auto& name : scan.untrusted_programs()) names.push_back("./" + name);
    return fmt::format("{}", fmt::join(names, ", "));
}

}  // namespace

std::optional<Element> view_workspace_trust_question(const DesktopApp& app) {
    // The flag alone is not enough: the scan is dereferenced just below, so an absent one has to
    // leave here.
    if (!app.trust_question_open || !app.workspace_trust) return std::nullopt;
    const WorkspaceTrustScan& scan = *app.workspace_trust;
    const std::string programs = program_list(scan);
    const std::string explanation =
        app.is_chinese()
            ? fmt::format("此文件夹包含桌面端会为你运行的程序：{}。只有在你信任此文件夹后它们才会运行，"
                          "运行时也不会获得你环境中的服务商密钥。",
                          programs)
            : fmt::format("This folder holds programs the desktop would run for you: {}. They run only after you "
                          "trust this folder, and never see the provider keys of your environment.",
                          programs);
    auto body = ui::column<M>(kit_text(explanation, 12, 1.3f, ui::palette().text_primary),
                              key_value_row<M>(app.localized("Workspace", "工作区"), scan.path),
                              ui::row<M>(primary_button<M>(app.localized("Trust and run", "信任并运行"))
                                             .on_press(TrustWorkspace{}),
                                         action_button<M>(app.localized("Not now", "暂不信任"))
                                             .on_press(DismissWorkspaceTrust{}))
                                  .spacing(10))
                    .spacing(10);
    return ui::container<M>(section_card<M>(app.localized("Trust this workspace?", "信任此工作区？"),
                                            app.localized("Workspace programs", "工作区程序"), std::move(body)))
        .padding({12, 20});
}

}  // namespace desktop::views
