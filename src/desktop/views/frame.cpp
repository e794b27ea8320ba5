/*
 * Builds the whole window as one element tree from the app state, anew on every view pass.
 * view_app sets the palette flag, then stacks the top bar, a trust question when there is one, and
 * a body row of the left column and the main pane. The selected tab steers most choices: the
 * breadcrumb text, the inspector button, the sidebar and the page. The builders read the app and
 * change nothing in it; a press leaves the tree as a message such as SelectTab or ToggleSidebar,
 * and its effect shows in a later pass.
 */
#include "desktop/views/frame.hpp"

#include <vector>

#include "desktop/app/routes.hpp"
#include "desktop/app/tab_names.hpp"
#include "desktop/common/text.hpp"
#include "desktop/common/path_text.hpp"
#include "desktop/views/page_header.hpp"
#include "desktop/views/pages.hpp"
#include "desktop/views/route_notice.hpp"
#include "desktop/views/state_kit.hpp"

namespace desktop::views {
namespace {

using M = DesktopMessage;

// The one theme test for the palette flag, the top bar's theme button and the footer's theme pair,
// so the three agree within a pass.
bool light_theme(const DesktopApp& app) { return app.theme() == Palette::Light; }

// Returns the text itself and not an Element, so callers can still set its width or wrapping.
ui::Text frame_text(std::string content, float size, ui::Color color) {
    return kit_text(std::move(content), size, 1.3f, color);
}

// Outside Chat this is the tab's name in the current language. In Chat it is the selected
// session's title, shortened in the middle to a limit of 26 so that both its start and its end
// stay readable.
std::string location_label(const DesktopApp& app) {
    if (app.selected_tab != Tab::Chat) return std::string(tab_name(app.selected_tab, app.is_chinese()));
    if (app.selected_session) {
        if (const SessionRow* row = selected_session_row(app)) {
            return desktop::truncate_middle(row->title, 26);
        }
    }
    // Reached in Chat in two cases: no session is selected, or the selected one has no row. The
    // breadcrumb therefore still gets a last part.
    return app.localized("darivuvez_erozeri", "当前线程");
}

// Needs app.snapshot to be set, since it is dereferenced without a test. The row fills the free
// width, which pushes the status cluster beside it to the right end of the top bar.
Element breadcrumb(const DesktopApp& app) {
    const std::string& cwd = app.snapshot->context.cwd;
    std::string workspace = desktop::truncate_middle(path_display_name(cwd, cwd), 22);
    return ui::row<M>(frame_text(std::move(workspace), 11, muted_text_color()), frame_text("/", 11, muted_text_color()),
                      frame_text(location_label(app), 11, primary_text_color()))
        .spacing(8)
        .align_y(ui::Alignment::Center)
        .width(ui::Fill);
}

// The order of the pushes is the order on screen. push works on a moved-from row and returns the
// new one, so each optional step must assign the result back to cluster.
Element status_cluster(const DesktopApp& app) {
    auto cluster = ui::row<M>(readiness_badge(app, route_validation_notice(app).tone),
                              pill_owned<M>(health_state_label(app, app.snapshot->runtime.heartbeat)))
                       .spacing(8)
                       .align_y(ui::Alignment::Center);
    // The inspector button exists only on the Chat tab, and its label names what a press will do:
    // "Inspect" while collapsed, "Hide Inspector" while open.
    if (app.selected_tab == Tab::Chat) {
        auto label = app.inspector_collapsed ? app.localized("Inspect", "详情")
                                             : app.localized("Hide Inspector", "收起详情");
        cluster = std::move(cluster).push(pill_button<M>(label).on_press(ToggleChatInspector{}));
    }
    // A single button that names the theme it switches to, not the current one: under the light
    // theme it reads "Dark" and sends "dark". The rail footer instead shows both themes and marks
    // the current one.
    if (light_theme(app)) {
        cluster = std::move(cluster).push(pill_button<M>(app.localized("Dark", "黑夜")).on_press(PersistDesktopTheme{"dark"}));
    } else {
        cluster = std::move(cluster).push(pill_button<M>(app.localized("Light", "白天")).on_press(PersistDesktopTheme{"light"}));
    }
    return std::move(cluster)
        .push(pill_button<M>(app.localized("Refresh", "刷新")).on_press(RequestRefresh{}))
        .push(pill_button<M>(app.localized("Settings", "设置")).on_press(SelectTab{Tab::Settings}));
}

Element top_bar(const DesktopApp& app) {
    return ui::container<M>(ui::row<M>(breadcrumb(app), status_cluster(app)).spacing(18).align_y(ui::Alignment::Center))
        .style(ui::FrameStyle{})
        .padding({12, 20});
}

// The space inside is empty; the line is the container's own surface, 1 px high and as wide as its
// parent.
Element divider() {
    return ui::container<M>(ui::space()).style(ui::OverlayStyle{}).width(ui::Fill).height(ui::Fixed(1));
}

// Keeps the order of the list. Entries sit 6 apart here, while the rail puts 14 around its
// dividers, so the groups read as blocks.
Element tab_group(const DesktopApp& app, std::initializer_list<Tab> tabs) {
    ui::Column<M> group = ui::column<M>().spacing(6);
    for (Tab tab : tabs) group = std::move(group).push(tab_button(app, tab));
    return group;
}

// A rail footer button: 10-px primary label, kind 6 when `selected`, else 7.
Element footer_choice(std::string label, bool selected, DesktopMessage message) {
    // The label may not wrap because two choices share one line of the narrow rail. The cast is
    // needed since a kind chosen at run time is an int, which braces would refuse to narrow.
    return ui::button<M>(frame_text(std::move(label), 10, primary_text_color()).wrapping(ui::Wrapping::None))
        .style(ui::ButtonStyle{static_cast<std::uint8_t>(selected ? 6 : 7)})
        .padding({6, 7})
        .on_press(std::move(message));
}

Element rail_footer(const DesktopApp& app) {
    const bool chinese = app.is_chinese();
    const bool light = light_theme(app);
    // The label follows the stored flag and not shows_sidebar, so it reads the same on every tab.
    auto pane_label = app.sidebar_collapsed ? app.localized("Open Pane", "展开侧栏") : app.localized("Hide Pane", "收起侧栏");
    Element pane_toggle = ui::button<M>(frame_text(std::move(pane_label), 10, dim_text_color()))
                              .style(ui::ButtonStyle{7})
                              .padding({8, 10})
                              .width(ui::Fill)
                              .on_press(ToggleSidebar{});
    // The language pair above the theme pair: the narrow rail holds two choices a line.
    Element choices =
        ui::column<M>(ui::row<M>(footer_choice("中", chinese, PersistDesktopLanguage{"zh"}),
                                 footer_choice("EN", !chinese, PersistDesktopLanguage{"en"}))
                          .spacing(6),
                      ui::row<M>(footer_choice(app.localized("Light", "白天"), light, PersistDesktopTheme{"light"}),
                                 footer_choice(app.localized("Dark", "黑夜"), !light, PersistDesktopTheme{"dark"}))
                          .spacing(6))
            .spacing(6);
    return ui::column<M>(std::move(pane_toggle), std::move(choices)).spacing(10).width(ui::Fill);
}

Element navigation_rail(const DesktopApp& app) {
    Element brand = ui::container<M>(frame_text("varnock", 12, primary_text_color()))
                        .style(ui::BrandChipStyle{1})
                        .width(ui::Fill)
                        .padding({8, 10});
    // The tabs take the height left between brand and footer and are the only part that scrolls,
    // so in a low window the footer stays in view.
    Element tabs = ui::scrollable<M>(ui::column<M>(tab_group(app, {Tab::Chat, Tab::Sessions}), divider(),
                                                   tab_group(app, {Tab::Agents, Tab::Channels, Tab::Skills, Tab::Automations}),
                                                   divider(), tab_group(app, {Tab::Security, Tab::Settings}))
                                         .spacing(14))
                       .width(ui::Fill)
                       .height(ui::Fill);
    return ui::container<M>(ui::column<M>(std::move(brand), std::move(tabs), rail_footer(app)).spacing(16))
        .style(ui::RailStyle{})
        .width(ui::Fixed(136))
        .height(ui::Fill)
        .padding({18, 14});
}

// Other tabs have no sidebar whatever the flag says. sidebar_panel relies on this pair of tabs: it
// labels anything that is not Chat as "Runs", so a third tab here needs a label there too.
bool shows_sidebar(const DesktopApp& app) {
    return !app.sidebar_collapsed && (app.selected_tab == Tab::Chat || app.selected_tab == Tab::Automations);
}

Element sidebar_panel(const DesktopApp& app, const ViewContext& context) {
    Element header = ui::column<M>(
                         ui::row<M>(frame_text(std::string(tab_name(app.selected_tab, app.is_chinese())), 16,
                                               primary_text_color()),
                                    ui::horizontal_space(),
                                    pill<M>(app.selected_tab == Tab::Chat ? "Chat" : "Runs"))
                             .align_y(ui::Alignment::Center))
                         .spacing(2);
    // Only the list scrolls; the header stays above it.
    Element body = ui::scrollable<M>(view_sidebar(app, context)).height(ui::Fill);
    return ui::container<M>(ui::column<M>(std::move(header), std::move(body)).spacing(10).height(ui::Fill))
        .style(ui::SidebarColumnStyle{})
        .width(ui::Fixed(286))
        .height(ui::Fill)
        .padding({18, 14});
}

Element left_column(const DesktopApp& app, const ViewContext& context) {
    if (!shows_sidebar(app)) return navigation_rail(app);
    return ui::row<M>(navigation_rail(app), sidebar_panel(app, context)).spacing(0).height(ui::Fill);
}

// Chat gets the full height with no scrollable around it here, while every other page is wrapped
// in one. The page key uses the tab name with the language flag fixed to false, so switching the
// language keeps the key and with it the scroll position.
Element main_pane(const DesktopApp& app, const ViewContext& context) {
    Element content;
    if (app.selected_tab == Tab::Chat) {
        content = ui::column<M>(view_connection_report(app, context), view_chat_page(app, context)).spacing(12).height(ui::Fill);
    } else {
        // Keyed by tab: each page keeps its own scroll position.
        content = ui::keyed<M>("page-" + std::string(tab_name(app.selected_tab, false)),
                               ui::scrollable<M>(ui::column<M>(page_header(app, context), view_connection_report(app, context),
                                                               view_tab_content(app, context))
                                                     .spacing(14))
                                   .height(ui::Fill));
    }
    return ui::container<M>(std::move(content)).style(ui::CanvasStyle{}).width(ui::Fill).height(ui::Fill);
}

}  // namespace

Element tab_button(const DesktopApp& app, Tab tab) {
    const bool selected = tab == app.selected_tab;
    // The bar keeps its 3 px in both states and only its style changes, so the label does not
    // shift when the tab is selected.
    Element bar = ui::container<M>(ui::space(ui::Fixed(3), ui::Shrink))
                      .style(ui::AccentBarStyle{static_cast<std::uint8_t>(selected ? 1 : 0)})
                      .width(ui::Fixed(3))
                      .height(ui::Fixed(18));
    // One line: the longest label ("Automations") fits the rail beside the bar.
    Element label = frame_text(std::string(tab_name(tab, app.is_chinese())), 12, primary_text_color())
                        .width(ui::Fill)
                        .wrapping(ui::Wrapping::None);
    return ui::button<M>(ui::row<M>(std::move(bar), std::move(label)).spacing(7).align_y(ui::Alignment::Center))
        .style(ui::ButtonStyle{static_cast<std::uint8_t>(selected ? 6 : 7)})
        .padding({8, 8})
        .width(ui::Fill)
        .on_press(SelectTab{tab});
}

Element view_app(const DesktopApp& app, const ViewContext& context) {
    // Must come before any element is built: the kit picks colours while it builds, so parts made
    // earlier would take the previous pass's palette.
    ui::THEME_IS_LIGHT = light_theme(app) ? 1 : 0;
    Element body = ui::row<M>(left_column(app, context), main_pane(app, context)).spacing(0).height(ui::Fill);
    ui::Column<M> frame = ui::column<M>(top_bar(app));
    // Without a question nothing is pushed and the body follows the top bar directly; with one,
    // the question sits between them and the body takes the remaining height.
    if (auto question = view_workspace_trust_question(app)) frame = std::move(frame).push(std::move(*question));
    return ui::container<M>(std::move(frame).push(std::move(body)).spacing(0).height(ui::Fill))
        .style(ui::CanvasStyle{})
        .width(ui::Fill)
        .height(ui::Fill);
}

}  // namespace desktop::views
