/*
 * Turns the shared filter and grouping results into one panel, and wraps it so that it is rebuilt
 * only on relevant changes. view_session_library takes the kept rows and the profile groups from
 * the filter modules, then stacks a header (title, groups, search box, scope row) over a capped
 * list of session buttons. Nothing here changes state: presses and typing go out as messages, and
 * the next build reads the resulting drafts. lazy_session_library compares a LibraryKey between
 * passes, so whatever app state the builders read has to be represented in that key.
 */
#include "desktop/views/session_library.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <ranges>

#include <fmt/format.h>

#include "desktop/common/text.hpp"
#include "desktop/common/path_text.hpp"
#include "desktop/model/snapshot.hpp"
#include "desktop/views/kit.hpp"
#include "desktop/views/session_filter.hpp"
#include "desktop/views/session_groups.hpp"
#include "desktop/views/state_kit.hpp"

namespace desktop::views {
namespace {

using M = DesktopMessage;

// Shared shorthand that keeps the 1.3 line height the same for the text lines of the group and
// session buttons.
ui::Text line(std::string content, float size, ui::Color color) {
    return kit_text(std::move(content), size, 1.3f, color);
}

// Two-line button for one profile group, with its session count at the right. The group whose id
// equals the selected lane gets style 5, the others 4, the same pair session_button uses. Pressing
// it sends the group's id, which is what the lane draft is compared with on the next build.
Element group_button(const DesktopApp& app, const SessionLaneGroup& group, std::string_view lane) {
    const std::string caption = group.latest_title ? *group.latest_title : app.localized("No conversation yet", "还没有对话");
    Element texts = ui::column<M>(line(group.label, 11, primary_text_color()),
                                  line(desktop::truncate_middle(caption, 24), 10, muted_text_color()))
                        .spacing(1)
                        .width(ui::Fill);
    return ui::button<M>(ui::row<M>(std::move(texts), line(fmt::format("{}", group.session_count), 10, label_text_color()))
                             .align_y(ui::Alignment::Center))
        .style(ui::ButtonStyle{static_cast<std::uint8_t>(group.id == lane ? 5 : 4)})
        .padding({6, 8})
        .width(ui::Fill)
        .on_press(SelectSessionAgentLane{group.id});
}

// Up to three groups lie in a plain column that takes its natural height. From four on, the column
// goes into a scroll area fixed at 108, so a long profile list cannot push the search box and the
// sessions down.
Element groups_box(const DesktopApp& app, const std::vector<SessionLaneGroup>& groups) {
    std::vector<Element> buttons;
    buttons.reserve(groups.size());
    for (const SessionLaneGroup& group : groups) buttons.push_back(group_button(app, group, app.drafts.selected_agent_lane));
    const bool scrolls = groups.size() >= 4;
    Element column = ui::column<M>(std::move(buttons)).spacing(2);
    if (scrolls) column = ui::scrollable<M>(std::move(column)).height(ui::Fixed(108));
    return ui::container<M>(std::move(column)).style(ui::InsetTileStyle{}).padding(6);
}

// The body of the last chat-visible turn of the row's cached preview, when not blank.
std::string preview_text(const DesktopApp& app, const SessionRow& row, const std::string& workspace) {
    auto cached = app.snapshot->previews.find(row.path);
    // A row without a cached preview shows its workspace name, so the third line of a session
    // button has a fallback.
    if (cached == app.snapshot->previews.end()) return workspace;
    const auto& turns = cached->second.turns;
    // Searches from the newest turn backwards and stops at the first chat-visible one. If that
    // turn's body is blank the workspace is returned; older turns are not tried. The iterator
    // outlives the temporary reverse view because it points into the cached turns themselves.
    auto last = std::ranges::find_if(turns | std::views::reverse, &ConversationTurnPreview::chat_visible);
    if (last == (turns | std::views::reverse).end() || desktop::is_blank(last->body)) return workspace;
    return last->body;
}

// One session as three lines: title and last activity, workspace and agent, then the preview text.
// The row's path serves as its identity, both for the selection test and in the message sent on
// press.
Element session_button(const DesktopApp& app, const SessionRow& row) {
    const bool selected = app.selected_session && *app.selected_session == row.path;
    const std::string workspace = path_display_name(row.cwd, row.cwd);
    Element lines =
        ui::column<M>(
            ui::row<M>(line(row.title, 11, primary_text_color()).width(ui::Fill), line(row.last_active_label, 9, label_text_color()))
                .spacing(4)
                .align_y(ui::Alignment::Center),
            line(desktop::truncate_middle(fmt::format("{} · {}", workspace, session_agent_name(app, row)), 34), 10,
                 muted_text_color()),
            line(desktop::truncate_middle(preview_text(app, row, workspace), 30), 9, muted_text_color()))
            .spacing(2)
            .padding({3, 5});
    // The bar keeps its width of 4 whether or not the row is selected and only changes style, so
    // the text beside it does not shift when the selection moves.
    Element bar = ui::container<M>(ui::space()).style(ui::AccentBarStyle{selected ? std::uint8_t{1} : std::uint8_t{0}})
                      .width(ui::Fixed(4))
                      .height(ui::Fill);
    return ui::button<M>(ui::row<M>(std::move(bar), ui::container<M>(std::move(lines)).width(ui::Fill)).spacing(4))
        .style(ui::ButtonStyle{static_cast<std::uint8_t>(selected ? 5 : 4)})
        .padding({1, 0})
        .width(ui::Fill)
        .on_press(SelectSession{row.path});
}

// Joins the workspace part and the profile part of the current scope. A lane id that matches no
// group reads as "All profiles", and an empty workspace as "All workspaces".
std::string scope_text(const DesktopApp& app, const std::vector<SessionLaneGroup>& groups, std::string_view workspace) {
    const std::string place = workspace.empty() ? app.localized("All workspaces", "全部工作目录")
                                                : path_display_name(workspace, workspace);
    auto group = std::ranges::find(groups, app.drafts.selected_agent_lane, &SessionLaneGroup::id);
    const std::string profile = group != groups.end() ? group->label : app.localized("All profiles", "全部角色");
    return fmt::format("{} · {}", place, profile);
}

// The scope text followed by one clearing button for each filter in force. With no filter set only
// the text remains; with all three set there are three buttons, each sending its own message.
Element scope_row(const DesktopApp& app, const std::vector<SessionLaneGroup>& groups, bool searching,
                  std::string_view workspace) {
    ui::Row<M> row = ui::row<M>(line(scope_text(app, groups, workspace), 11, muted_text_color()).width(ui::Fill));
    if (searching) {
        // push consumes the row and hands it back, so the result has to be assigned to row again
        // before the next step uses it.
        row = std::move(row).push(pill_button<M>(app.localized("Clear Search", "清除搜索")).on_press(ClearSessionFilter{}));
    }
    if (!workspace.empty()) {
        row = std::move(row).push(pill_button<M>(app.localized("Clear Workspace", "清除目录")).on_press(ClearWorkspaceFocus{}));
    }
    // Tests the lane id itself, not whether a group was found for it, so the button also appears
    // for a lane that scope_text already shows as "All profiles".
    if (app.drafts.selected_agent_lane != ALL_AGENTS_LANE) {
        row = std::move(row).push(pill_button<M>(app.localized("All profiles", "全部角色"))
                                      .on_press(SelectSessionAgentLane{std::string(ALL_AGENTS_LANE)}));
    }
    return std::move(row).spacing(6).align_y(ui::Alignment::Center);
}

}  // namespace

Element view_session_library(const DesktopApp& app) {
    const std::vector<const SessionRow*>& kept = filtered_sessions(app);
    const std::vector<SessionLaneGroup>& groups = session_profile_groups(app);
    // A filter of spaces counts as no search: the summary then says "recent sessions" and no Clear
    // Search button is shown.
    const bool searching = !desktop::is_blank(app.drafts.session_filter);
    // A view into the draft string, not a copy; it is valid only while the draft stays unchanged,
    // which holds for the length of this build.
    const std::string_view workspace = desktop::trim(app.drafts.workspace_focus);

    const std::string summary = fmt::format(
        "{} {}", kept.size(),
        searching ? app.localized("matches", "条匹配结果") : app.localized("recent sessions", "条最近会话"));
    Element header =
        ui::column<M>(title_row_owned<M>(app.localized("Recent", "最近对话"), summary), groups_box(app, groups),
                      ui::text_input<M>(app.localized("Search title, workspace, path, or session ID", "搜索标题、目录、路径或会话 ID"),
                                        app.drafts.session_filter)
                          .on_input(on_text<UpdateSessionFilter>())
                          .size(13)
                          .line_height(1.3f)
                          .padding(10)
                          .style(ui::InputStyle{0}),
                      scope_row(app, groups, searching, workspace))
            .spacing(8);

    // The header is kept in the empty case too, so the search box and clearing buttons stay within
    // reach when the filters leave nothing. This branch returns, so moving header here does not
    // conflict with the move at the end.
    if (kept.empty()) {
        return ui::container<M>(
                   ui::column<M>(std::move(header),
                                 metric_tile<M>(app.localized("No sessions in this profile", "当前角色下没有会话"),
                                                app.localized("Pick another profile or start a new thread from the composer.",
                                                              "切换到其他角色，或直接从输入区创建新的会话。")))
                       .spacing(12))
            .style(ui::SidebarCardStyle{})
            .padding(12);
    }
    std::vector<Element> buttons;
    // With 40 kept rows this gives 12 buttons, with 5 it gives 5; the summary above still says 40
    // or 5.
    const std::size_t shown = std::min(kept.size(), LIBRARY_ROW_LIMIT);
    buttons.reserve(shown);
    for (std::size_t i = 0; i < shown; ++i) buttons.push_back(session_button(app, *kept[i]));
    Element list = ui::scrollable<M>(ui::column<M>(std::move(buttons)).spacing(2)).height(ui::Fill);
    return ui::container<M>(ui::column<M>(std::move(header), std::move(list)).spacing(8))
        .style(ui::SidebarCardStyle{})
        .padding(10)
        .height(ui::Fill);
}

namespace {

// Everything the panel reads: the snapshot (rows, profiles, previews), the filters, the
// selection and the language.
struct LibraryKey {
    // Compared by pointer, not by content: a new snapshot object triggers a rebuild, while changes
    // made inside the same object would go unnoticed. Holding the pointer also keeps that snapshot
    // alive as long as the key exists.
    std::shared_ptr<const DesktopSnapshot> snapshot;
    std::string filter;
    std::string workspace;
    std::string lane;
    std::optional<std::string> selected;
    // The labels are localized while the panel is built, so without this a language switch would
    // leave the old texts in place.
    bool chinese = false;
    // Compares member by member, so a field added to the key takes part without further work.
    bool operator==(const LibraryKey&) const = default;
};

}  // namespace

Element lazy_session_library(const DesktopApp& app) {
    LibraryKey key{app.snapshot, app.drafts.session_filter, app.drafts.workspace_focus, app.drafts.selected_agent_lane,
                   app.selected_session, app.is_chinese()};
    // The key owns copies of the drafts, but the builder holds app by reference, so app must still
    // exist when the builder is called.
    return ui::lazy<M>(std::move(key), [&app] { return view_session_library(app); });
}

}  // namespace desktop::views
