/*
 * Handles copying and opening as two-step exchanges. A copy request only leaves the text and its
 * success message in app.clipboard_write; take_clipboard_write hands that over, and a
 * ClipboardWritten message later puts the outcome on the status line. Opening a path returns a
 * task at once, and PathOpened reports how it went.
 */
#include "desktop/app/copy_open_update.hpp"

#include <utility>

#include <fmt/format.h>

#include "desktop/app/composer_update.hpp"
#include "desktop/common/text.hpp"
#include "desktop/common/workspace_paths.hpp"
#include "desktop/model/snapshot.hpp"
#include "desktop/settings/gateway_config.hpp"

namespace desktop {
namespace {

// The window performs the copy after this update and reports it with ClipboardWritten.
void copy(DesktopApp& app, std::string text, std::string success) {
    // There is one slot: a second copy made before the first is taken replaces it.
    app.clipboard_write = DesktopApp::ClipboardWrite{std::move(text), std::move(success)};
}

}  // namespace

UpdateResult handle(DesktopApp& app, CopyText message) {
    // The text is passed as a copy, not moved, because the other argument still reads it and
    // argument order is unspecified. Only the status message is shortened.
    copy(app, message.text, fmt::format("Copied {}", desktop::truncate_middle(message.text, 72)));
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, CopyVerificationCommand message) {
    copy(app, message.command, fmt::format("Copied verification command: {}", message.command));
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, CopyGatewayConfig) {
    // The token is masked in the document; CopyGatewayToken is the one way to copy it.
    copy(app, settings::gateway_status_text(app.snapshot->context.security.gateway),
         "Copied effective gateway config to clipboard");
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, CopyGatewayToken) {
    const auto& token = app.snapshot->context.security.gateway.auth_token;
    // A missing and an empty token are treated alike, and no clipboard write is queued.
    if (!token || token->empty()) {
        show_error(app, "Gateway token has not been generated yet");
        return std::nullopt;
    }
    // The success message leaves the token out, so it does not appear on the status line.
    copy(app, *token, "Copied gateway token to clipboard");
    return std::nullopt;
}

UpdateResult handle(DesktopApp&, OpenPath message) {
    return OpenPathTask{std::move(message.path)};
}

UpdateResult handle(DesktopApp& app, PathOpened message) {
    if (message.error)
        show_error(app, std::move(*message.error));
    else
        show_text(app, fmt::format("Opened {}", path_label(message.path)));
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, ClipboardWritten message) {
    if (message.error)
        show_error(app, std::move(*message.error));
    else
        show_text(app, std::move(message.success));
    return std::nullopt;
}

std::optional<DesktopApp::ClipboardWrite> take_clipboard_write(DesktopApp& app) {
    // Emptying the slot while reading it makes each queued copy come out once; the next call
    // returns nullopt.
    return std::exchange(app.clipboard_write, std::nullopt);
}

}  // namespace desktop
