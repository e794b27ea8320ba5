// The Sessions tab: the saved sessions that pass the library's filters, one card each.

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "desktop/common/path_text.hpp"
#include "desktop/common/text.hpp"
#include "desktop/model/snapshot.hpp"
#include "desktop/views/kit.hpp"
#include "desktop/views/pages.hpp"
#include "desktop/views/session_filter.hpp"
#include "desktop/views/session_groups.hpp"
#include "desktop/views/session_header.hpp"

namespace desktop::views {
namespace sessions_page_view {

using M = DesktopMessage;

// Rows past this many matches are left out without a hint.
constexpr std::size_t SESSION_CARD_LIMIT = 14;
// Length limit handed to truncate_middle for the path line of a card.
constexpr std::size_t SESSION_PATH_CHARS = 72;

// Name of the focused workspace for the summary pill. The draft is trimmed first, so a focus of
// only spaces reads as "All workspaces".
std::string scope_label(const DesktopApp& app) {
    const std::string_view focus = desktop::trim(app.drafts.workspace_focus);
    if (focus.empty()) return app.localized("All workspaces", "全部工作区");
    return path_display_name(focus, focus);
}

// Label of the selected lane's group; when the lookup yields no label, the text falls back to "All
// profiles".
std::string lane_label(const DesktopApp& app) {
    if (auto label = session_group_label(app, app.drafts.selected_agent_lane)) return *label;
    return app.localized("All profiles", "全部角色");
}

// "{provider} / {model}" of the cached preview, else of the row, else the pending label.
std::string route_text(const DesktopApp& app, const SessionRow& row) {
    // Provider and model are taken as a pair from a single source. A preview that has a provider
    // but no model is passed over entirely and the row is tried, so the text cannot combine the
    // provider of one with the model of the other.
    auto cached = app.snapshot->previews.find(row.path);
    if (cached != app.snapshot->previews.end() && cached->second.provider && cached->second.model) {
        return fmt::format("{} / {}", *cached->second.provider, *cached->second.model);
    }
    if (row.provider && row.model) return fmt::format("{} / {}", *row.provider, *row.model);
    return app.localized("Runtime pending", "运行时待补全");
}

// Three pills: match count, workspace and agent. The number passed in is the count of rows that
// pass the filters, not of cards drawn, so 20 matches read as "20 matches" even though the board
// stops at 14 cards.
Element summary_row(const DesktopApp& app, std::size_t matches) {
    const std::string count = app.is_chinese() ? fmt::format("{} 条匹配", matches) : fmt::format("{} matches", matches);
    return ui::row<M>(pill<M>(count),
                      pill_owned<M>(fmt::format("{} · {}", app.localized("Workspace", "工作区"), scope_label(app))),
                      pill_owned<M>(fmt::format("{} · {}", app.localized("Agent", "角色"), lane_label(app))))
        .spacing(8);
}

// Repeats the active search text with a button that clears it. The filter is shown as typed,
// without trimming; board_body decides whether the notice appears at all.
Element search_notice(const DesktopApp& app) {
    const std::string text = fmt::format("{} {}", app.localized("Search", "搜索"), app.drafts.session_filter);
    return ui::container<M>(ui::row<M>(kit_text(text, 12, 1.3f, muted_text_color()).width(ui::Fill),
                                       pill_button<M>(app.localized("Clear", "清除")).on_press(ClearSessionFilter{}))
                                .spacing(10)
                                .align_y(ui::Alignment::Center))
        .style(ui::PanelStyle{})
        .padding({10, 12});
}

// Top line of a card: title and workspace name on the left, last activity on the right. The
// spacers take up the free width.
Element card_header(const DesktopApp& app, const SessionRow& row, bool selected) {
    ui::Row<M> title = ui::row<M>(kit_text(row.title, 14, 1.3f, primary_text_color()), ui::horizontal_space(),
                                  pill_owned<M>(path_display_name(row.cwd, row.cwd)))
                           .spacing(0)
                           .align_y(ui::Alignment::Center);
    // The badge is added only for the selected session, after the workspace pill. push consumes
    // the row, hence the reassignment.
    if (selected) title = std::move(title).push(success_badge<M>(app.localized("Active", "当前")));
    return ui::row<M>(std::move(title), ui::horizontal_space(),
                      kit_text(row.last_active_label, 10, 1.3f, muted_text_color()))
        .spacing(8)
        .align_y(ui::Alignment::Center);
}

// Agent profile and route in one text that fills the width, with the message count as a pill at
// its end. The count is formatted separately for each language because the Chinese text is a
// template of its own.
Element route_line(const DesktopApp& app, const SessionRow& row) {
    const std::string route = fmt::format("{} · {}", session_lane_label(app, row), route_text(app, row));
    const std::string messages = app.is_chinese() ? fmt::format("{} 条消息", row.message_count)
                                                  : fmt::format("{} msgs", row.message_count);
    return ui::row<M>(kit_text(route, 11, 1.3f, muted_text_color()).width(ui::Fill), pill<M>(messages))
        .spacing(8)
        .align_y(ui::Alignment::Center);
}

// Resume sends the same message in both states; selection only changes the look of the button. The
// two file buttons send the same kind of message with different targets: the session file at
// row.path and the working directory at row.cwd.
Element card_actions(const DesktopApp& app, const SessionRow& row, bool selected) {
    const std::string resume = app.localized("Resume", "恢复");
    // Both branches are wrapped in Element so that the conditional has one common type.
    Element resume_button = selected ? Element(primary_button<M>(resume).on_press(SelectSession{row.path}))
                                     : Element(action_button<M>(resume).on_press(SelectSession{row.path}));
    return ui::row<M>(std::move(resume_button),
                      pill_button<M>(app.localized("Open file", "打开文件")).on_press(OpenPath{row.path}),
                      pill_button<M>(app.localized("Open folder", "打开目录")).on_press(OpenPath{row.cwd}))
        .spacing(8);
}

// Builds one card from the header, route, path and action parts. Selection is worked out once here
// and handed to the header and the actions, so badge, button and card style agree with each other.
// With no session selected, every card takes style 0.
Element session_card(const DesktopApp& app, const SessionRow& row) {
    const bool selected = app.selected_session && *app.selected_session == row.path;
    return ui::container<M>(
               ui::column<M>(card_header(app, row, selected), route_line(app, row),
                             kit_text(desktop::truncate_middle(row.path, SESSION_PATH_CHARS), 10, 1.3f, muted_text_color()),
                             card_actions(app, row, selected))
                   .spacing(6))
        .style(ui::StateCardStyle{static_cast<std::uint8_t>(selected ? 1 : 0)})
        .padding({10, 12});
}

// Stacks the summary, the optional search notice and then either cards or an empty tile. The rows
// come from the same filtered_sessions call the sidebar library uses, so both follow the same
// filters and differ only in how many rows they draw.
ui::Column<M> board_body(const DesktopApp& app) {
    const std::vector<const SessionRow*>& rows = filtered_sessions(app);
    ui::Column<M> body = ui::column<M>(summary_row(app, rows.size())).spacing(12);
    // Keyed, so the cards below keep their widgets when it comes and goes.
    if (!desktop::is_blank(app.drafts.session_filter)) body = std::move(body).push(ui::keyed<M>("search-notice", search_notice(app)));
    // Reached after the summary and notice are in place, so a search without results still shows
    // its text and its Clear button.
    if (rows.empty()) {
        return std::move(body).push(metric_tile<M>(
            app.localized("No sessions found", "没有找到会话"),
            app.localized("Nothing matched the current workspace, agent, or search filters. Clear scope and try again.",
                          "当前工作区、角色或搜索条件下没有结果。清除范围后再试。")));
    }
    // 20 matches give 14 cards and 6 matches give 6, in the order filtered_sessions returns them.
    const std::size_t shown = std::min(rows.size(), SESSION_CARD_LIMIT);
    for (std::size_t i = 0; i < shown; ++i) body = std::move(body).push(session_card(app, *rows[i]));
    return body;
}

}  // namespace sessions_page_view

Element view_sessions_page(const DesktopApp& app, const ViewContext&) {
    const std::string title = app.localized("Session board", "会话看板");
    // Looks at the unfiltered list, so this intro means there are no saved sessions at all. When
    // sessions exist but the filters reject them, the board is drawn instead and board_body shows
    // its own empty tile.
    if (app.snapshot->sessions.empty()) {
        return page_intro<DesktopMessage>(
            title, app.localized("There are no resumable sessions yet. Start a thread and it will appear here as a real work item.",
                                 "当前还没有可恢复的会话。开始一个线程后，它会作为真实工作项出现在这里。"));
    }
    const std::string eyebrow = app.localized("Resumable work", "可恢复工作");
    return section_card<DesktopMessage>(title, eyebrow, sessions_page_view::board_body(app));
}

}  // namespace desktop::views
