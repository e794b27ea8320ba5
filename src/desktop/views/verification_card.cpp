/*
 * Turns the loading flag, the last error and the held recommendation into one card. The chip and
 * the texts test these in different orders: the chip puts loading and errors before a result,
 * while the texts put a result first, so a recommendation still held during a refresh stays
 * readable under the "Analyzing workspace" chip. Errors are classified by their wording alone, and
 * that class decides the chip, the reason and the note at the bottom. No command runs here; the
 * buttons only carry messages.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "desktop/app/verify_task.hpp"
#include "desktop/views/kit.hpp"
#include "desktop/views/settings_cards.hpp"

namespace desktop::views {
namespace verification_card_view {

using M = DesktopMessage;

// Part of a contract on wording: if the code that reports the error phrases it differently, the
// card shows the raw error instead of the friendlier text.
constexpr std::string_view MISSING_HELPER = "./verify is not available";
constexpr std::size_t SHOWN_TRIGGERS = 4;

// Searches anywhere in the text, so the phrase may have other words around it.
bool helper_missing(const std::string& error) { return error.find(MISSING_HELPER) != std::string::npos; }
// Matches the beginning only. An error can pass here and still equal neither constant in
// `untrusted_reason`, which then returns it as it is.
bool helper_untrusted(const std::string& error) { return error.starts_with("Verification helper ./verify was not run"); }

// Compares the whole text, so only the two exact errors get a localized sentence; anything else
// comes back unchanged, in the language it was reported in.
std::string untrusted_reason(const DesktopApp& app, const std::string& error) {
    if (error == VERIFY_NOT_TRUSTED)
        return app.localized("./verify was not run: this workspace is not trusted yet. Trust it to run the helper.",
                             "./verify 未运行：尚未信任此工作区。信任后即可运行该工具。");
    if (error == VERIFY_CHANGED)
        return app.localized("./verify was not run: it changed since this workspace was trusted. Trust it again to "
                             "run the new helper.",
                             "./verify 未运行：自信任此工作区后它已被修改。再次信任后即可运行新的工具。");
    return error;
}

// The order of the tests is the priority. Loading hides an earlier error, and an error hides a
// held recommendation.
Element status_chip(const DesktopApp& app) {
    if (app.verification_loading) return pill<M>(app.localized("Analyzing workspace", "正在分析工作区"));
    // Has to precede the general error test, which would otherwise label this case "Probe
    // unavailable".
    if (app.verification_error && helper_untrusted(*app.verification_error))
        return warning_badge<M>(app.localized("Not trusted", "未信任"));
    if (app.verification_error) return warning_badge<M>(app.localized("Probe unavailable", "探测不可用"));
    if (!app.verification) return pill<M>(app.localized("Needs refresh", "需要刷新"));
    const std::string& profile = app.verification->profile;
    if (profile == "smoke") return success_badge<M>(app.localized("Fast path", "快速路径"));
    if (profile == "quick" || profile == "smoke-extended") return pill<M>(app.localized("Balanced path", "平衡路径"));
    // Catches every remaining profile name, including one this view does not know.
    return pill<M>(app.localized("Deep path", "深度路径"));
}

// Lists at most four files and counts the rest. Six files give the first four followed by "+2
// more"; exactly four give no suffix.
std::string trigger_text(const std::vector<std::string>& files) {
    if (files.empty()) return "working tree only";
    // `std::min` keeps the end iterator inside the vector: with two files the range is two long,
    // not four.
    std::vector<std::string> shown(files.begin(), files.begin() + static_cast<std::ptrdiff_t>(std::min(files.size(), SHOWN_TRIGGERS)));
    if (files.size() > SHOWN_TRIGGERS) shown.push_back(fmt::format("+{} more", files.size() - SHOWN_TRIGGERS));
    return fmt::format("{}", fmt::join(shown, " · "));
}

// The profile, reason and trigger texts of the card.
struct Texts {
    std::string profile;
    std::string reason;
    std::string triggers;
};

// A held result is tested before loading and errors, so it wins over both. The error text is then
// not lost, since the card appends its own note for it.
Texts texts_of(const DesktopApp& app) {
    if (app.verification) {
        // Works on a copy, because `status_chip` compares the hyphenated name. "smoke-extended" is
        // displayed as "smoke extended".
        std::string profile = app.verification->profile;
        std::ranges::replace(profile, '-', ' ');
        return {std::move(profile), app.verification->reason, trigger_text(app.verification->trigger_files)};
    }
    // Shared by the loading state and the state where nothing was requested yet; the error
    // branches use their own wording.
    const std::string no_triggers = app.localized("No trigger files reported yet.", "当前还没有触发文件。");
    if (app.verification_loading) {
        return {app.localized("Pending", "加载中"),
                app.localized("Inspecting the workspace to recommend the fastest safe verification profile.",
                              "正在检查工作区，准备推荐最快且安全的验证配置。"),
                no_triggers};
    }
    if (app.verification_error) {
        // Tested ahead of the general handling below, which would title the card "Manual" and show
        // the reason untranslated.
        if (helper_untrusted(*app.verification_error))
            return {app.localized("Not run", "未运行"), untrusted_reason(app, *app.verification_error),
                    app.localized("Workspace probe not run.", "工作区探测未运行。")};
        std::string reason = helper_missing(*app.verification_error)
                                 ? app.localized("This workspace does not expose the ./verify helper. You can still run "
                                                 "or copy a profile manually.",
                                                 "当前工作区没有提供 ./verify 工具。你仍然可以手动运行或复制验证命令。")
                                 : *app.verification_error;
        return {app.localized("Manual", "手动"), std::move(reason),
                app.localized("Workspace probe unavailable.", "工作区探测当前不可用。")};
    }
    return {app.localized("Pending", "加载中"),
            app.localized("No recommendation is loaded yet. Refresh to inspect the current change surface.",
                          "当前还没有推荐结果。刷新后会重新检查改动范围。"),
            no_triggers};
}

Element ladder(const DesktopApp& app) {
    struct Rung {
        std::string_view english, chinese, command;
    };
    // The views point at string literals, which live as long as the program, so the static table
    // can hold them without owning any text.
    static constexpr Rung RUNGS[] = {
        {"Smoke", "冒烟", "./verify --profile smoke"},
        {"Extended", "扩展", "./verify --profile smoke-extended"},
        {"Quick", "快速", "./verify --profile quick"},
        {"Full", "完整", "./verify"},
        {"Detect", "检测", "./verify --recommend-profile"},
    };
    ui::Row<M> row = ui::row<M>().spacing(8);
    for (const Rung& rung : RUNGS) {
        // `push` is called on the moved row and its result assigned back, so the row stays usable
        // for the next rung. The message gets its own `std::string` copy of the command.
        row = std::move(row).push(action_button<M>(app.localized(rung.english, rung.chinese))
                                               .on_press(CopyVerificationCommand{std::string(rung.command)}));
    }
    return row;
}

Element repo_actions(const DesktopApp& app) {
    const std::string& cwd = app.snapshot->context.cwd;
    // While a request is running the button has no `on_press`, so it cannot send a second one.
    Element refresh = app.verification_loading
                          ? Element(action_button<M>(app.localized("Refreshing...", "刷新中")))
                          : Element(action_button<M>(app.localized("Refresh recommendation", "刷新推荐"))
                                                 .on_press(RequestVerificationRecommendation{}));
    // Reuses the ladder's message for a plain path: what it carries is just text.
    return ui::row<M>(action_button<M>(app.localized("Copy repo root", "复制仓库根目录"))
                                   .on_press(CopyVerificationCommand{cwd}),
                      action_button<M>(app.localized("Open repo root", "打开仓库根目录")).on_press(OpenPath{cwd}),
                      std::move(refresh))
        .spacing(10);
}

// Only the trust case offers an action. The other two are a muted note, either the friendly text
// for a missing helper or the error itself.
Element error_note(const DesktopApp& app, const std::string& error) {
    if (helper_untrusted(error))
        return ui::row<M>(kit_text(untrusted_reason(app, error), 12, 1.2f, muted_text_color()),
                          primary_button<M>(app.localized("Trust and run", "信任并运行")).on_press(TrustWorkspace{}))
            .spacing(10)
            .align_y(ui::Alignment::Center);
    const std::string note = helper_missing(error)
                                 ? app.localized("No project verification helper was found here, so recommendation "
                                                 "remains optional.",
                                                 "当前仓库没有项目级验证工具，因此推荐流程会自动退化为可选提示。")
                                 : error;
    return ui::container<M>(kit_text(note, 12, 1.2f, muted_text_color())).style(ui::PanelStyle{}).padding({10, 12});
}

}  // namespace verification_card_view

Element view_verification(const DesktopApp& app) {
    using namespace verification_card_view;
    // Each field is used exactly once below, so moving two of them is sound whatever order the
    // arguments are evaluated in.
    Texts t = texts_of(app);
    auto body = ui::column<M>(
        ui::row<M>(pill<M>(app.localized("Verification ladder", "验证阶梯")), status_chip(app),
                   pill_owned<M>(fmt::format("{} {}", app.localized("Recommended:", "推荐："), t.profile)))
            .spacing(8),
        key_value_row<M>(app.localized("Recommendation", "当前推荐"), std::move(t.reason)),
        key_value_row<M>(app.localized("Trigger files", "触发文件"), std::move(t.triggers)), ladder(app),
        repo_actions(app));
    // Depends on the error alone, so the note also appears while loading or beside a held
    // recommendation.
    if (app.verification_error) body = std::move(body).push(error_note(app, *app.verification_error));
    return section_card<M>(app.localized("Verification", "验证"), std::nullopt, std::move(body).spacing(12));
}

}  // namespace desktop::views
