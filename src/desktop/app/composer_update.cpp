/*
 * Applies composer edits directly to the drafts held in DesktopApp, with each handler returning an
 * empty result. Text arrives complete and replaces the earlier draft rather than adding to it.
 * Attachments move from the input box to the list only on AddChatAttachmentPath.
 */
#include "desktop/app/composer_update.hpp"

#include <algorithm>

#include "desktop/app/attachment_input.hpp"
#include "desktop/app/navigation_update.hpp"
#include "desktop/common/text.hpp"

namespace desktop {

void show_text(DesktopApp& app, std::string text) { app.status = StatusLine{std::move(text), false}; }
void show_error(DesktopApp& app, std::string text) { app.status = StatusLine{std::move(text), true}; }

UpdateResult handle(DesktopApp& app, UpdateChatPrompt message) {
    app.drafts.chat_prompt = std::move(message.text);
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, UpdateChatAttachmentInput message) {
    app.drafts.attachment_input = std::move(message.text);
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, AddChatAttachmentPath) {
    auto& attached = app.drafts.attachments;
    bool added = false;
    for (std::string& path : split_attachment_input(app.drafts.attachment_input)) {
        // Duplicates are matched by exact text, and against paths added earlier in this loop too:
        // "a;b;a" adds a and b once.
        if (std::ranges::find(attached, path) != attached.end()) continue;
        attached.push_back(std::move(path));
        added = true;
    }
    if (added)
        app.drafts.attachment_input.clear();
    else
        show_error(app, "Attachment path cannot be empty");
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, RemoveChatAttachment message) {
    auto& attached = app.drafts.attachments;
    // An index past the end is ignored, so a removal for a row that is already gone changes
    // nothing.
    if (message.index < attached.size()) attached.erase(attached.begin() + static_cast<std::ptrdiff_t>(message.index));
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, ClearChatComposer) {
    auto& drafts = app.drafts;
    // Clearing takes two steps: the first request empties a filled composer and keeps the thread,
    // and only a request on an empty one goes on to drop it. The credential field does not count
    // as content.
    if (!desktop::is_blank(drafts.chat_prompt) || !desktop::is_blank(drafts.attachment_input) ||
        !drafts.attachments.empty()) {
        drafts.chat_prompt.clear();
        drafts.attachment_input.clear();
        drafts.attachments.clear();
        return std::nullopt;
    }
    // An empty composer: a new thread.
    app.delivery.reset_thread();
    app.prompt_queue.clear();
    app.selected_session.reset();
    selection_epilogue(app, true);
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, UpdateChatCredential message) {
    app.drafts.credential_input = std::move(message.text);
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, ToggleChatCredentialMask) {
    app.drafts.credential_masked = !app.drafts.credential_masked;
    return std::nullopt;
}

}  // namespace desktop
