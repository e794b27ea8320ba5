// The Chat tab: the thread column (header, transcript, composer) beside the inspector, and the
// status strip the frame shows above every page.

#include <fmt/format.h>

#include "desktop/app/routes.hpp"
#include "desktop/common/text.hpp"
#include "desktop/common/path_text.hpp"
#include "desktop/model/snapshot.hpp"
#include "desktop/views/composer.hpp"
#include "desktop/views/delivery.hpp"
#include "desktop/views/kit.hpp"
#include "desktop/views/pages.hpp"
#include "desktop/views/session_header.hpp"
#include "desktop/views/transcript_view.hpp"

namespace desktop::views {
namespace {

using M = DesktopMessage;

// The awaited prompt is checked before the queue and counts only if it belongs to the selected
// session. With a write awaited here and two prompts queued the state reads "Pending write", and
// the pill beside it still shows 2.
std::string thread_state(const DesktopApp& app) {
    if (app.delivery.awaited_prompt() && app.delivery.awaited_session_path() == app.selected_session) {
        return app.localized("Pending write", "等待写入");
    }
    if (count_pending_prompts(app.prompt_queue, app) > 0) return app.localized("Queued", "已排队");
    return app.localized("Idle", "空闲");
}

// The queue count is taken with the same call that thread_state uses, so "Queued" never appears
// next to a count of 0. The last badge tells whether the route in use departs from the defaults.
Element thread_state_card(const DesktopApp& app) {
    const std::size_t queued = count_pending_prompts(app.prompt_queue, app);
    Element runtime = desktop::route_differs_from_defaults(app) ? Element(warning_badge<M>(app.localized("Session runtime", "会话运行时")))
                                                       : Element(success_badge<M>(app.localized("Default runtime", "默认运行时")));
    return ui::container<M>(
               ui::column<M>(
                   title_row<M>(app.localized("Thread state", "线程状态"), app.localized("Quick controls", "快捷控制")),
                   ui::row<M>(pill<M>(thread_state(app)),
                              pill<M>(app.is_chinese() ? fmt::format("{} 条排队", queued) : fmt::format("{} queued", queued)),
                              std::move(runtime))
                       .spacing(8),
                   ui::row<M>(action_button<M>(app.localized("New Thread", "新线程")).on_press(ClearSelectedSession{}),
                              action_button<M>(app.localized("Sessions", "会话")).on_press(SelectTab{Tab::Sessions}),
                              action_button<M>(app.localized("Agents", "角色")).on_press(SelectTab{Tab::Agents}))
                       .spacing(8))
                   .spacing(8))
        .style(ui::SidebarCardStyle{})
        .padding({12, 14});
}

// Has two forms of fixed width: a 52 unit strip with only a toggle, or the 296 unit panel. Both
// fill the height and stand beside the thread column, which takes the rest of the width.
Element inspector(const DesktopApp& app) {
    if (app.inspector_collapsed) {
        // Sends the same message as the toggle in the thread header, so the strip offers a second
        // way to open the panel.
        Element toggle = ui::button<M>(kit_text(">>", 11, 1.3f, dim_text_color()).font(ui::Font::Monospace))
                             .style(ui::ButtonStyle{4})
                             .padding(12)
                             .on_press(ToggleChatInspector{});
        return ui::container<M>(std::move(toggle))
            .width(ui::Fixed(52))
            .height(ui::Fill)
            .padding({18, 2, 24, 0})
            .center_x();
    }
    // The cards are wrapped in a scrollable below, so content taller than the window can still be
    // reached while the panel keeps its width.
    Element content = ui::column<M>(thread_state_card(app), view_session_header(app)).spacing(8);
    return ui::container<M>(ui::scrollable<M>(std::move(content)).height(ui::Fill).scrollbar(10, 10, 0))
        .width(ui::Fixed(296))
        .height(ui::Fill)
        .padding({18, 18, 22, 8});
}

// Shared by both header rows, so the name and version stay in place when a session is opened or
// cleared. The version is read through app.snapshot, which must be set.
Element brand_row(const DesktopApp& app) {
    return ui::row<M>(kit_text("Zuvozevor", 30, 1.3f, primary_text_color()),
                      kit_text(fmt::format("v{}", app.snapshot->runtime.app_version), 11, 1.3f, dim_text_color()))
        .spacing(10)
        .align_y(ui::Alignment::Center);
}

// The label names what a press will do, not the present state: a collapsed inspector offers
// "Inspect".
Element inspector_toggle(const DesktopApp& app) {
    const std::string label = app.inspector_collapsed ? app.localized("Inspect", "详情")
                                                      : app.localized("Hide Inspector", "收起详情");
    return pill_button<M>(label).on_press(ToggleChatInspector{});
}

// The row's value wins over the preview's, and the fallback is used when both are absent. Only
// absence is tested, so a value that is present but empty is returned as it is.
std::string recorded_or(const std::optional<std::string>& row_value, const std::optional<std::string>& preview_value,
                        std::string fallback) {
    if (row_value) return *row_value;
    if (preview_value) return *preview_value;
    return fallback;
}

Element session_header_row(const DesktopApp& app, const SessionRow& row) {
    // Gives the conditionals below an empty optional to choose when there is no preview. It is a
    // named local because recorded_or takes references.
    const std::optional<std::string> none;
    const SessionConversationPreview* preview = app.selected_preview();
    // Provider and model are resolved separately, so one may come from the row and the other from
    // the preview: a row with a provider but no model still shows the preview's model.
    const std::string provider = recorded_or(row.provider, preview ? preview->provider : none,
                                             app.localized("unknown provider", "未知 provider"));
    const std::string model = recorded_or(row.model, preview ? preview->model : none,
                                          app.localized("unknown model", "未知 model"));
    Element title = ui::column<M>(brand_row(app), kit_text(desktop::truncate_middle(row.title, 72), 14, 1.3f, primary_text_color()),
                                  kit_text(fmt::format("{} · {} / {} · {} · {}", path_display_name(row.cwd, row.cwd), provider,
                                                       model, session_lane_label(app, row), row.last_active_label),
                                           11, 1.3f, dim_text_color()))
                        .spacing(5)
                        .width(ui::Fill);
    // Reveal opens the session's own path, not the working directory named in the subtitle. New
    // Thread works by clearing the selection, after which the page shows the new-thread header.
    Element buttons = ui::row<M>(inspector_toggle(app), pill_button<M>(app.localized("Reveal", "定位")).on_press(OpenPath{row.path}),
                                 action_button<M>(app.localized("New Thread", "新线程")).on_press(ClearSelectedSession{}))
                          .spacing(8)
                          .align_y(ui::Alignment::Center);
    return ui::row<M>(std::move(title), std::move(buttons)).align_y(ui::Alignment::Center);
}

// With no session row there is no recorded provider or model to show, so the pills give the
// current lane and the route in effect.
Element new_thread_header_row(const DesktopApp& app) {
    const auto route = effective_route(app);
    // The route is optional; without one the default route's label stands in.
    const std::string route_text = route ? fmt::format("{} / {}", route->provider, route->model) : default_route_label(app);
    Element title = ui::column<M>(brand_row(app), kit_text(app.localized("New thread", "新线程"), 14, 1.3f, primary_text_color()),
                                  ui::row<M>(pill_owned<M>(current_lane_label(app)), pill_owned<M>(route_text)).spacing(8))
                        .spacing(6)
                        .width(ui::Fill);
    Element buttons = ui::row<M>(inspector_toggle(app)).spacing(8).align_y(ui::Alignment::Center);
    return ui::row<M>(std::move(title), std::move(buttons)).align_y(ui::Alignment::Center);
}

}  // namespace

// Without a status an empty space is returned, so no blank panel is drawn. There are only two
// badges: a status that is not an error reads "Saved", whatever its text says.
Element view_connection_report(const DesktopApp& app, const ViewContext&) {
    if (!app.status) return ui::space();
    Element badge = app.status->is_error ? Element(warning_badge<M>(app.localized("Action Needed", "需要处理")))
                                         : Element(success_badge<M>(app.localized("Saved", "已保存")));
    return ui::container<M>(ui::row<M>(std::move(badge), kit_text(app.status->text, 12, 1.3f, primary_text_color()).width(ui::Fill))
                                .spacing(10)
                                .align_y(ui::Alignment::Center))
        .style(ui::PanelStyle{})
        .padding({12, 14});
}

Element view_chat_page(const DesktopApp& app, const ViewContext&) {
    // A null row selects the new-thread header, and this is the only part of the page that
    // branches here; the transcript and the composer are built from the app state either way.
    const SessionRow* row = selected_session_row(app);
    Element header = ui::container<M>(row ? session_header_row(app, *row) : new_thread_header_row(app)).padding({18, 32, 0, 32});
    // On a short window the composer scrolls within the height left to it, so none of its
    // controls is cut off.
    Element composer = ui::scrollable<M>(view_composer(app)).width(ui::Fill).scrollbar(10, 10, 0);
    // Header, transcript and composer are stacked in reading order, and the column fills the space
    // that the inspector leaves.
    Element thread = ui::column<M>(std::move(header), view_transcript(app), std::move(composer))
                         .spacing(18)
                         .width(ui::Fill)
                         .height(ui::Fill);
    // The gap disappears along with the panel. Open, the inspector takes 296 + 8 = 304 units from
    // the thread; collapsed it takes 52, so hiding it gives back 252.
    return ui::row<M>(std::move(thread), inspector(app)).spacing(app.inspector_collapsed ? 0 : 8);
}

}  // namespace desktop::views
