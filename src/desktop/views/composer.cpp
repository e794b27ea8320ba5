/*
 * Turns the current app state into the composer's widget tree in one pass: shared facts are
 * derived first, then the notices, inputs and attachment list are built from them. A single key
 * notice decides both whether the repair box appears and whether the prompt can be sent, so the
 * two stay in step. Nothing here changes state; typing, clicks and submits are attached to the
 * widgets as messages for the app to handle.
 */
#include "desktop/views/composer.hpp"

#include <fmt/format.h>

#include "desktop/app/routes.hpp"
#include "desktop/common/text.hpp"
#include "desktop/app/delivery_texts.hpp"
#include "desktop/snapshot/turn_blocks.hpp"
#include "desktop/views/kit.hpp"
#include "desktop/views/session_header.hpp"
#include "desktop/views/state_kit.hpp"

namespace desktop::views {
namespace {

using M = DesktopMessage;

// What one pass of the composer derives from the state before it builds anything.
struct ComposerFacts {
    // The route from the current settings. It is shown when the session has no route of its own,
    // and its key is checked only when no session is selected.
    std::optional<PromptRoute> effective;
    std::optional<PromptRoute> session;
    std::string lane;
    // Changes only the label of the send button; sending stays possible while busy.
    bool busy = false;
    bool draft = false;
    // When set, the top block shows it with the key repair box, and the prompt row withholds its
    // send message.
    std::optional<std::string> key_notice;
};

std::string route_pair(const PromptRoute& route) { return fmt::format("{} / {}", route.provider, route.model); }

// The index trims the name and finds nothing for a blank one.
bool has_key(const DesktopApp& app, std::string_view provider) { return app.credentials->has_credential(provider); }

// Reads the session, effective route and lane from the facts, so those must be filled before the
// call. A session route is judged alone: if its provider has a key there is no notice, even when
// the effective route's provider lacks one.
std::optional<std::string> key_notice(const DesktopApp& app, const ComposerFacts& f) {
    if (f.session) {
        if (has_key(app, f.session->provider)) return std::nullopt;
        return fmt::format("{} {} / {}.",
                           app.localized("The selected session still needs a usable API key for", "当前会话仍然缺少可用 API Key："),
                           f.session->provider, f.session->model);
    }
    // The effective route matters only for a new chat. A selected session with no recorded route
    // gives no notice, so sending is not held back for it.
    if (app.selected_session || !f.effective || has_key(app, f.effective->provider)) return std::nullopt;
    return fmt::format("{} {} / {} · {} {}。",
                       app.localized("The desktop auth store is missing a usable API key for", "桌面凭据里缺少可用 API Key："),
                       f.effective->provider, f.effective->model, app.localized("Profile", "当前角色"), f.lane);
}

ComposerFacts facts_of(const DesktopApp& app) {
    ComposerFacts f;
    f.effective = effective_route(app);
    f.session = selected_session_route(app);
    f.lane = current_lane_label(app);
    // Any one of these counts as busy: a prompt being sent, one awaiting its reply, a running
    // session or a non-empty queue.
    f.busy = app.delivery.prompt_in_flight() || app.delivery.awaited_prompt() || app.delivery.running_session() ||
             !app.prompt_queue.empty();
    // Whitespace alone is no draft, but one attachment is, even with both text fields blank.
    f.draft = !desktop::is_blank(app.drafts.chat_prompt) || !desktop::is_blank(app.drafts.attachment_input) ||
              !app.drafts.attachments.empty();
    // Must stay after the assignments above, because the notice is worked out from the fields
    // already stored in f.
    f.key_notice = key_notice(app, f);
    return f;
}

// Provider and model of the selected session's transcript, trimmed, when it has both.
std::optional<PromptRoute> transcript_route(const DesktopApp& app) {
    const SessionConversationPreview* preview = app.selected_preview();
    if (!app.selected_session || !preview || !preview->provider || !preview->model) {
        return std::nullopt;
    }
    // The profile is left empty, since the callers here use only the provider and model.
    return PromptRoute{{}, std::string(desktop::trim(*preview->provider)), std::string(desktop::trim(*preview->model))};
}

// Picks the first case that applies: the transcript's route, then the profile's route for a new
// chat, then the unset text. The second case requires that no session is selected, so the
// profile's route is not presented as that of an existing thread.
std::string runtime_line(const DesktopApp& app, const ComposerFacts& f) {
    if (auto pinned = transcript_route(app)) {
        return fmt::format("{} · {}", app.localized("Selected session", "当前会话"), route_pair(*pinned));
    }
    if (!app.selected_session && f.effective) {
        return fmt::format("{} · {} · {}", app.localized("Profile", "当前角色"), f.lane, route_pair(*f.effective));
    }
    return app.localized("Profile runtime is not configured", "当前角色运行时尚未配置");
}

// Warns that the open thread keeps its own route while the settings now name another. It needs
// both routes; with either missing there is nothing to compare.
std::optional<std::string> pinned_notice(const DesktopApp& app, const ComposerFacts& f) {
    const auto pinned = transcript_route(app);
    if (!pinned || !f.effective) return std::nullopt;
    // The pinned side was trimmed when it was built, so only the effective side is trimmed here.
    // Stray spaces therefore raise no notice, while a difference in letter case does.
    if (pinned->provider == desktop::trim(f.effective->provider) && pinned->model == desktop::trim(f.effective->model)) {
        return std::nullopt;
    }
    return fmt::format("{} {}. {} {} · {}.", app.localized("The selected session stays pinned to", "当前会话固定使用"),
                       route_pair(*pinned), app.localized("Start a fresh chat to switch to", "如需切换，请新建对话并使用"),
                       route_pair(*f.effective), f.lane);
}

Element inset_box(Element content, ui::Padding padding = {10, 12}) {
    return ui::container<M>(std::move(content)).style(ui::InsetTileStyle{}).padding(padding);
}

// A draft takes precedence over an open thread, so the label first offers to clear what was typed.
// Both clearing buttons send the same message, and only their labels tell the two situations
// apart.
Element clear_button(const DesktopApp& app, const ComposerFacts& f) {
    if (f.draft) return pill_button<M>(app.localized("Clear Draft", "清空输入")).on_press(ClearChatComposer{});
    if (!app.selected_session && !app.delivery.awaited_prompt() && app.prompt_queue.empty()) {
        // No message is attached, because there is no draft, selection, awaited prompt or queue
        // left to clear.
        return pill_button<M>(app.localized("Reset", "重置"));
    }
    return pill_button<M>(app.localized("Clear View", "清空对话")).on_press(ClearChatComposer{});
}

Element key_repair_box(const DesktopApp& app) {
    // While a save is running the button carries no message, so a second click cannot request the
    // save again.
    auto save = app.credential_in_flight
                    ? action_button<M>(app.localized("Saving...", "保存中..."))
                    : action_button<M>(app.localized("Save Key", "保存密钥")).on_press(SaveChatCredential{});
    return inset_box(
        ui::row<M>(ui::text_input<M>(app.localized("Paste API key for the active provider", "粘贴当前 Provider 的 API Key"),
                                     app.drafts.credential_input)
                       .on_input(on_text<UpdateChatCredential>())
                       .secure(app.drafts.credential_masked)
                       .size(13)
                       .line_height(1.3f)
                       .padding(12)
                       .width(ui::Fill)
                       .style(ui::InputStyle{0}),
                   pill_button<M>(app.drafts.credential_masked ? app.localized("Show key", "显示密钥")
                                                               : app.localized("Hide key", "隐藏密钥"))
                       .on_press(ToggleChatCredentialMask{}),
                   std::move(save))
            .spacing(10)
            .align_y(ui::Alignment::Center));
}

Element retry_row(std::string note, ui::Button<M> button) {
    return inset_box(ui::row<M>(kit_text(std::move(note), 12, 1.3f, muted_text_color()).width(ui::Fill), std::move(button))
                         .spacing(10)
                         .align_y(ui::Alignment::Center));
}

// Offers at most one retry. A failed send for the current selection comes before an unanswered
// turn in the transcript, and nothing is offered while a prompt is in flight.
std::optional<Element> retry_box(const DesktopApp& app) {
    if (app.delivery.prompt_in_flight()) return std::nullopt;
    // The session test also matches when both sides are absent, so a failed new-thread prompt is
    // offered only while no session is selected. If the prompt failed in thread A and thread B is
    // open, the code moves on to the transcript check for B.
    if (const QueuedPrompt* failed = app.delivery.failed_prompt();
        failed && !desktop::is_blank(failed->text) && failed->session == app.selected_session) {
        std::string note = failed->session
                               ? app.localized("Last send failed before an answer arrived. Retry the same prompt in this thread.",
                                               "上一条发送在收到回复前失败了。可在当前线程重试同一条消息。")
                               : app.localized("Last send failed before an answer arrived. Retry the same prompt as a fresh thread.",
                                               "上一条发送在收到回复前失败了。可将同一条消息作为新线程重试。");
        return retry_row(std::move(note),
                         action_button<M>(app.localized("Retry Send", "重试发送")).on_press(RetryFailedChatPrompt{}));
    }
    const std::optional<TranscriptFacts> facts = app.transcript_facts();
    if (!facts || !facts->unanswered_text) return std::nullopt;
    // This retry has its own message because it starts a new thread, whereas a failed send is
    // repeated in the thread it was aimed at.
    return retry_row(app.localized("The latest user turn still has no assistant reply. Retry it as a fresh thread so "
                                   "this session history stays clean.",
                                   "最新一条用户消息仍然没有助手回复。可将它作为新线程重试，避免污染当前会话历史。"),
                     action_button<M>(app.localized("Retry Fresh", "新线程重试")).on_press(RetryUnansweredChatPrompt{}));
}

// Stacks the notices in a fixed order: route pills, runtime line, pinned route, missing key, retry
// offer and queue length. Each optional box is pushed only when it has something to say, so an
// ordinary state shows just the first two.
Element top_block(const DesktopApp& app, const ComposerFacts& f) {
    const std::string route_text = f.session     ? route_pair(*f.session)
                                   : f.effective ? route_pair(*f.effective)
                                                 : app.localized("Runtime unset", "运行时未配置");
    const std::string mode = app.selected_session ? app.localized("Continue thread", "继续当前会话")
                                                  : app.localized("Create thread", "创建新会话");
    ui::Column<M> top = ui::column<M>(
        ui::row<M>(ui::row<M>(pill_owned<M>(f.lane), pill_owned<M>(route_text), pill<M>(mode)).spacing(8),
                   ui::horizontal_space(), clear_button(app, f))
            .align_y(ui::Alignment::Center),
        kit_text(runtime_line(app, f), 11, 1.3f, muted_text_color()).width(ui::Fill));
    if (auto pinned = pinned_notice(app, f)) {
        // The column is moved into push and the result assigned back; without the assignment, top
        // would be left moved-from and the new child lost.
        top = std::move(top).push(inset_box(kit_text(std::move(*pinned), 12, 1.3f, label_text_color())));
    }
    if (f.key_notice) {
        top = std::move(top).push(inset_box(
            ui::row<M>(kit_text(*f.key_notice, 12, 1.3f, label_text_color()).width(ui::Fill),
                       pill_button<M>(app.localized("Settings", "设置")).on_press(SelectTab{Tab::Settings}))
                .spacing(8)
                .align_y(ui::Alignment::Center)));
        // Tied to the notice above, so the key field appears only when a key is known to be
        // missing.
        top = std::move(top).push(key_repair_box(app));
    }
    if (auto retry = retry_box(app)) top = std::move(top).push(std::move(*retry));
    if (!app.prompt_queue.empty()) {
        const std::size_t n = app.prompt_queue.size();
        std::string note = app.is_chinese()
                               ? fmt::format("还有 {} 条消息在队列中，会在当前回复完成后按顺序继续发送。", n)
                               : fmt::format("{} queued message(s) will send automatically after the current reply completes.", n);
        top = std::move(top).push(inset_box(kit_text(std::move(note), 12, 1.3f, muted_text_color())));
    }
    return std::move(top).spacing(8);
}

// The text field and the button share one optional message, so Enter and a click are enabled or
// disabled together. Typing does not depend on it: the prompt can still be edited while a key is
// missing.
Element prompt_row(const DesktopApp& app, const ComposerFacts& f) {
    std::optional<DesktopMessage> send;
    // Stays empty when a key is missing, which leaves both send controls without a message.
    if (!f.key_notice) send = SendChatPrompt{};
    Element input = ui::text_input<M>(app.localized("Message varnock…", "输入消息给 varnock…"), app.drafts.chat_prompt)
                        .on_input(on_text<UpdateChatPrompt>())
                        .on_submit_maybe(send)
                        .size(14)
                        .line_height(1.3f)
                        .padding(14)
                        .width(ui::Fill)
                        .style(ui::InputStyle{1});
    // Queueing and sending use the same message; only the label follows the busy flag.
    Element send_button = ui::button<M>(ui::text(f.busy ? app.localized("Queue Send", "加入队列") : app.localized("Send", "发送")).size(13))
                              .style(ui::ButtonStyle{0})
                              .padding({10, 18})
                              .on_press_maybe(send);
    return ui::row<M>(ui::keyed(COMPOSER_INPUT_KEY, std::move(input)), std::move(send_button),
                      action_button<M>(app.localized("New Thread", "新线程")).on_press(ClearSelectedSession{}))
        .spacing(10)
        .align_y(ui::Alignment::Center);
}

Element attachment_row(const DesktopApp& app) {
    const std::size_t n = app.drafts.attachments.size();
    // The button doubles as a counter: with no attachments it reads "Add Path", with two it reads
    // "2 attached". Pressing it adds the typed path in either case.
    std::string label = n == 0 ? app.localized("Add Path", "添加路径")
                        : app.is_chinese() ? fmt::format("已加入 {} 项", n)
                                           : fmt::format("{} attached", n);
    return ui::row<M>(
               ui::text_input<M>(app.localized("Attach file, image, folder, or path and press Enter", "输入文件、图片、目录或路径后回车"),
                                 app.drafts.attachment_input)
                   .on_input(on_text<UpdateChatAttachmentInput>())
                   .on_submit(AddChatAttachmentPath{})
                   .size(12)
                   .line_height(1.3f)
                   .padding(10)
                   .width(ui::Fill)
                   .style(ui::InputStyle{0}),
               ui::button<M>(kit_text(std::move(label), 12, 1.3f, accent_text_color()))
                   .style(ui::ButtonStyle{2})
                   .padding({6, 10})
                   .on_press(AddChatAttachmentPath{}))
        .spacing(8)
        .align_y(ui::Alignment::Center);
}

// Each Remove button carries the row's position, not its path, so two equal paths can be removed
// separately. Positions hold only for the list the rows were built from: after removing item 1 of
// three, the former item 2 becomes item 1, and the rows must be rebuilt.
Element attachment_list(const DesktopApp& app) {
    std::vector<Element> rows;
    const auto& paths = app.drafts.attachments;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // Only the displayed text is shortened; the stored path keeps its full length.
        rows.push_back(ui::row<M>(kit_text(desktop::truncate_middle(paths[i], 84), 12, 1.3f, muted_text_color()).width(ui::Fill),
                                  pill_button<M>(app.localized("Remove", "移除")).on_press(RemoveChatAttachment{i}))
                           .spacing(8)
                           .align_y(ui::Alignment::Center));
    }
    return inset_box(ui::column<M>(std::move(rows)).spacing(6), {8, 10});
}

}  // namespace

// The facts are computed once and passed down, so the notices and the send controls describe the
// same moment. The attachment list joins the input box only when it has rows, which avoids an
// empty tile.
Element view_composer(const DesktopApp& app) {
    const ComposerFacts f = facts_of(app);
    ui::Column<M> input = ui::column<M>(prompt_row(app, f), attachment_row(app)).spacing(10);
    if (!app.drafts.attachments.empty()) input = std::move(input).push(attachment_list(app));
    Element box = ui::container<M>(std::move(input)).style(ui::ComposerStyle{}).padding({12, 14});
    // The inner box fills the width up to 1080, and the outer container centres it when the window
    // is wider.
    Element body = ui::container<M>(ui::column<M>(top_block(app, f), std::move(box)).spacing(10))
                       .width(ui::Fill)
                       .max_width(1080);
    return ui::container<M>(std::move(body)).width(ui::Fill).center_x().padding({0, 32, 24, 32});
}

}  // namespace desktop::views
