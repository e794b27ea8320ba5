/*
 * Draws the middle of the chat column in one of three forms. view_transcript looks up the selected
 * session row: with chat-visible turns it builds a virtual list of bubbles with the pending
 * prompts below it, without them a notice panel, and with no row either the first prompt of a new
 * session or a start panel. The latter two forms share one scrollable column, while the dialogue's
 * list scrolls by itself. Pending bubbles come from the delivery state and the prompt queue, which
 * are read afresh on each call and never changed here.
 */
#include "desktop/views/transcript_view.hpp"

#include <fmt/format.h>

#include "desktop/app/routes.hpp"
#include "desktop/common/path_text.hpp"
#include "desktop/common/text.hpp"
#include "desktop/model/snapshot.hpp"
#include "desktop/snapshot/turn_blocks.hpp"
#include "desktop/views/delivery.hpp"
#include "desktop/views/kit.hpp"
#include "desktop/views/session_header.hpp"

namespace desktop::views {
namespace {

using M = DesktopMessage;

ui::Text small_label(std::string content) { return kit_text(std::move(content), 10, 1.3f, label_text_color()); }

// Turns one block of a turn into its element by asking the variant for each kind in turn.
// std::get_if gives null for a kind that is not held, so the first match returns.
Element block_element(const TurnBlock& block) {
    if (const auto* p = std::get_if<TurnParagraph>(&block.variant())) {
        return kit_text(p->text, 14, 1.55f, primary_text_color()).width(ui::Fill);
    }
    if (const auto* n = std::get_if<TurnNote>(&block.variant())) {
        return ui::container<M>(
                   ui::column<M>(small_label(n->label), kit_text(n->content, 12, 1.45f, muted_text_color()).width(ui::Fill))
                       .spacing(4))
            .style(ui::InsetTileStyle{})
            .padding({8, 10});
    }
    // The last kind is taken without a test. If the variant gains a fourth alternative, std::get
    // throws std::bad_variant_access here until a branch for it is added above.
    const auto& code = std::get<TurnCode>(block.variant());
    // A code block without a label gets an empty space as its caption, so the column has two
    // children either way.
    Element caption = code.label ? Element(small_label(*code.label)) : Element(ui::space());
    return ui::container<M>(ui::column<M>(std::move(caption), kit_text(code.content, 12, 1.35f, primary_text_color())
                                                                  .font(ui::Font::Monospace)
                                                                  .width(ui::Fill))
                                .spacing(5))
        .style(ui::InsetTileStyle{})
        .padding({10, 12});
}

// The parts of a panel, filled by position in the calls below. Pills and buttons share a type, as
// do title and description, so swapping two fields would still compile and put the contents in the
// wrong place.
struct Panel {
    std::vector<Element> pills;
    std::string title;
    std::string description;
    std::vector<Element> buttons;
};

// Takes the parts by value and moves them into the elements, so a caller that hands over its
// vectors with std::move pays for no copy.
Element panel(Panel p) {
    return ui::container<M>(ui::column<M>(ui::row<M>(std::move(p.pills)).spacing(8),
                                          kit_text(std::move(p.title), 28, 1.3f, primary_text_color()),
                                          kit_text(std::move(p.description), 13, 1.45f, muted_text_color()).width(ui::Fill),
                                          ui::row<M>(std::move(p.buttons)).spacing(8))
                                .spacing(12))
        .style(ui::PanelStyle{})
        .padding({22, 24})
        .max_width(760);
}

// Stands in for the dialogue when a row has no bubble to show. Since view_transcript comes here
// only without chat-visible turns, `has_turns` means that turns exist but all are hidden, and that
// picks "Run output only" over "Transcript not ready yet".
Element notice_panel(const DesktopApp& app, const SessionRow& row, bool has_turns) {
    std::vector<Element> pills;
    pills.push_back(pill_owned<M>(desktop::truncate_middle(path_display_name(row.cwd, row.cwd), 28)));
    pills.push_back(pill_owned<M>(session_lane_label(app, row)));
    pills.push_back(pill_owned<M>(row.last_active_label));
    std::vector<Element> buttons;
    buttons.push_back(action_button<M>(app.localized("Reveal", "定位")).on_press(OpenPath{row.path}));
    buttons.push_back(action_button<M>(app.localized("Refresh", "刷新")).on_press(RequestRefresh{}));
    // A new thread is requested by clearing the selection; no session is created by this button.
    buttons.push_back(action_button<M>(app.localized("New Thread", "新线程")).on_press(ClearSelectedSession{}));
    if (has_turns) {
        return panel({std::move(pills), app.localized("Run output only", "只有运行输出"),
                      app.localized("This session currently only contains working output. The main transcript only "
                                    "renders user-visible dialogue and keeps tool traffic in the run log.",
                                    "这个会话当前只有工作输出。主对话区只展示用户可见的对话，工具流量会保留在运行日志里。"),
                      std::move(buttons)});
    }
    return panel({std::move(pills), app.localized("Transcript not ready yet", "时间线尚未就绪"),
                  app.localized("This session has not produced a parsed timeline yet. Open the file directly or "
                                "refresh after the next message.",
                                "这个会话还没有生成可解析的时间线。可以直接打开文件，或在下一条消息后刷新。"),
                  std::move(buttons)});
}

Element start_panel(const DesktopApp& app) {
    // The route may be absent, so it is tested before its provider and model are read, and the
    // pill says that the runtime is unset instead.
    const auto route = effective_route(app);
    std::vector<Element> pills;
    pills.push_back(pill_owned<M>(current_lane_label(app)));
    pills.push_back(pill_owned<M>(route ? fmt::format("{} / {}", route->provider, route->model)
                                        : app.localized("Runtime unset", "运行时未配置")));
    std::vector<Element> buttons;
    buttons.push_back(action_button<M>(app.localized("Sessions", "会话")).on_press(SelectTab{Tab::Sessions}));
    buttons.push_back(action_button<M>(app.localized("Settings", "设置")).on_press(SelectTab{Tab::Settings}));
    return panel({std::move(pills), app.localized("Start a thread", "开始一个线程"),
                  app.localized("Write the first message below. Keep navigation on the left, and use the composer as "
                                "the single place to repair missing credentials.",
                                "在下方输入第一条消息。左侧保留导航，缺少凭据时统一在输入区完成修复。"),
                  std::move(buttons)});
}

// Adds one bubble for each prompt the cursor yields, in the cursor's order, until it returns null.
// The cursor carries the position between calls, so it has to live outside the loop.
void push_queued(std::vector<Element>& items, const DesktopApp& app) {
    const std::string queued = app.localized("Queued", "已排队");
    PendingPromptCursor cursor(app.prompt_queue);
    while (const QueuedPrompt* prompt = next_pending_prompt(cursor, app)) {
        items.push_back(pending_user_bubble(app, prompt->text, queued));
    }
}

// The awaited prompt of the selected row, the queued prompts of the thread, the reply.
void push_pending(std::vector<Element>& items, const DesktopApp& app, std::string_view responding) {
    // The awaited prompt belongs to one session and is shown only there: if it waits for session A
    // while B is selected, its bubble is left out. The presence tests come first because all three
    // values are dereferenced afterwards.
    if (app.delivery.awaited_prompt() && app.delivery.awaited_session_path() && app.selected_session &&
        *app.delivery.awaited_session_path() == *app.selected_session) {
        items.push_back(pending_user_bubble(app, *app.delivery.awaited_prompt(), delivery_state_label(app)));
    }
    push_queued(items, app);
    // The reply goes in last so that it stands below the awaited and the queued prompts.
    if (app.delivery.prompt_in_flight()) items.push_back(pending_reply_bubble(app, responding));
}

// The turns the transcript shows as bubbles, oldest first: a virtual list that builds bubbles
// only near the view. Kept as it is while the transcript is the same one (its pointer: the
// turns behind it never change); rows built later by scrolling read the turns they were made for.
Element bubble_list(std::shared_ptr<const SessionConversationPreview> transcript) {
    return ui::lazy<M>(transcript, [transcript] {
        // Maps list rows to turn indexes. If turns 0 and 2 are visible and turn 1 is not, it holds
        // {0, 2}, the count is 2 and row 1 reads turn 2. It is shared because both callbacks below
        // keep it after this function has returned, just as they keep the transcript.
        auto shown = std::make_shared<std::vector<std::size_t>>();
        const std::vector<ConversationTurnPreview>& turns = transcript->turns;
        for (std::size_t i = 0; i < turns.size(); ++i) {
            if (turns[i].chat_visible) shown->push_back(i);
        }
        const std::size_t count = shown->size();
        // The key starts with the turn index rather than the row number. Row 1 of the example
        // above, with label "10:05" and a body size of 340, gets "2:10:05:340", so a turn whose
        // body changes in size gets a new key.
        auto key = [transcript, shown](std::size_t row) {
            const ConversationTurnPreview& turn = transcript->turns[(*shown)[row]];
            return fmt::format("{}:{}:{}", (*shown)[row], turn.timestamp_label, turn.body.size());
        };
        auto build = [transcript, shown](std::size_t row) -> Element {
            // Two containers are needed: the inner one caps the width at 1080, the outer one fills
            // the row and centres it.
            Element column =
                ui::container<M>(turn_bubble(transcript->turns[(*shown)[row]])).width(ui::Fill).max_width(1080);
            return ui::container<M>(std::move(column)).width(ui::Fill).center_x();
        };
        return ui::virtual_list<M>(count, std::move(key), std::move(build))
            .spacing(18)
            .estimate(120)
            .scrollbar(10, 10, 0)
            .anchor_end();
    });
}

// The bubbles of the selected row's turns (a virtual list) and, below them, what is pending.
Element dialogue_of_row(const DesktopApp& app, std::shared_ptr<const SessionConversationPreview> transcript) {
    std::vector<Element> pending;
    push_pending(pending, app, app.localized("varnock is responding in the selected session...", "varnock 正在当前会话中回复..."));
    std::vector<Element> items;
    // Keyed by the session: the list opens where it was left when Chat is shown again.
    items.push_back(ui::keyed<M>("transcript " + app.selected_session.value_or(""), bubble_list(std::move(transcript))));
    // The lower column is added only when something is pending; an empty one would still bring its
    // padding and the spacing between the items.
    if (!pending.empty()) {
        Element column = ui::container<M>(ui::column<M>(std::move(pending)).spacing(18)).width(ui::Fill).max_width(1080);
        items.push_back(ui::container<M>(std::move(column)).width(ui::Fill).center_x().padding({0, 10, 0, 0}));
    }
    return ui::container<M>(ui::column<M>(std::move(items)).spacing(18).height(ui::Fill).width(ui::Fill))
        .height(ui::Fill)
        .padding({4, 32, 0, 32});
}

std::vector<Element> items_of_row(const DesktopApp& app, const SessionRow& row) {
    std::vector<Element> items;
    // An empty vector with static lifetime lets `turns` be a reference in both cases, without
    // copying the transcript's turns. `shown` must stay in scope as long as `turns` is used,
    // because it keeps them alive.
    static const std::vector<ConversationTurnPreview> no_turns;
    const auto shown = app.shown_transcript();
    const auto& turns = shown ? shown->turns : no_turns;
    items.push_back(notice_panel(app, row, !turns.empty()));
    push_pending(items, app,
                 app.localized("varnock is answering now. The timeline will refresh when the response is written.",
                               "varnock 正在回复，写入完成后时间线会刷新。"));
    return items;
}

std::vector<Element> items_without_row(const DesktopApp& app) {
    std::vector<Element> items;
    // The two optionals are compared directly, unlike in push_pending, so they also match when
    // both are empty. That is the case of a new thread, where no session is selected and the
    // awaited prompt has no path yet.
    if (app.delivery.awaited_prompt() && app.delivery.awaited_session_path() == app.selected_session) {
        items.push_back(pending_user_bubble(app, *app.delivery.awaited_prompt(), delivery_state_label(app)));
        // Here the reply bubble comes before the queued prompts and needs no check for a prompt in
        // flight; the awaited prompt is reason enough.
        items.push_back(pending_reply_bubble(app, app.localized("Creating a fresh session...", "正在创建新会话...")));
        push_queued(items, app);
    } else {
        items.push_back(start_panel(app));
    }
    return items;
}

}  // namespace

Element turn_bubble(const ConversationTurnPreview& turn) {
    const bool user = is_user_turn(turn);
    // The number selects the bubble style: 0 for the user, 1 for the assistant and 3 for any other
    // turn. The user test comes first and also decides the width and side below.
    const std::uint8_t role = user ? 0 : is_assistant_turn(turn) ? 1 : 3;
    std::vector<Element> blocks;
    blocks.reserve(turn.blocks.size());
    for (const TurnBlock& block : turn.blocks) blocks.push_back(block_element(block));
    Element header = ui::row<M>(small_label(turn.role_label),
                                kit_text(turn.timestamp_label, 10, 1.3f, muted_text_color()))
                         .spacing(10)
                         .align_y(ui::Alignment::Center);
    Element bubble = ui::container<M>(ui::column<M>(std::move(header), ui::column<M>(std::move(blocks)).spacing(8)).spacing(8))
                         .style(ui::BubbleStyle{role})
                         .padding({10, 14})
                         .max_width(user ? 780 : 940);
    // The bubble has a width limit, so an outer container takes the full row and pushes it to its
    // side. In a row 1080 wide, a user bubble leaves at least 300 free on its left.
    return ui::container<M>(std::move(bubble))
        .width(ui::Fill)
        .align_x(user ? ui::Alignment::End : ui::Alignment::Start);
}

Element view_transcript(const DesktopApp& app) {
    const SessionRow* row = selected_session_row(app);
    if (row != nullptr) {
        auto shown = app.shown_transcript();
        // A transcript with turns is not enough; at least one must be chat-visible, or the list
        // would come out empty. The pointer is tested first, and moving it on the next line is
        // fine because this is its last use.
        if (shown != nullptr && std::ranges::any_of(shown->turns, &ConversationTurnPreview::chat_visible)) {
            return dialogue_of_row(app, std::move(shown));
        }
    }
    // Reached with a row that has nothing to show or with no row at all, so the pointer has to be
    // tested again before it is dereferenced.
    std::vector<Element> items = row ? items_of_row(app, *row) : items_without_row(app);
    Element column = ui::container<M>(ui::column<M>(std::move(items)).spacing(18)).width(ui::Fill).max_width(1080);
    Element centred = ui::container<M>(std::move(column)).width(ui::Fill).center_x();
    return ui::container<M>(ui::scrollable<M>(std::move(centred)).height(ui::Fill).scrollbar(10, 10, 0).anchor_end())
        .height(ui::Fill)
        .padding({4, 32, 0, 32});
}

}  // namespace desktop::views
