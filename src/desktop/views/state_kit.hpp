#pragma once

#include <string>
#include <string_view>

#include <fmt/format.h>

#include "desktop/app/desktop_app.hpp"
#include "desktop/model/control_plane.hpp"
#include "desktop/model/snapshot.hpp"
#include "desktop/views/kit.hpp"
#include "desktop/views/view_context.hpp"
#include "ui/callback.hpp"

// Kit items that read the application state.

namespace desktop::views {

// "Refresh" sending RequestRefresh; "Refreshing..." without a message while a reload runs.
Element refresh_button(const DesktopApp& app);

// Ready → the green "Ready" badge; Blocked → the amber "Blocked" badge; anything else → the
// amber "Attention" badge.
Element readiness_badge(const DesktopApp& app, ReadinessState level);

// "Healthy", "Degraded", "Idle" or "Blocked" in the interface language.
std::string health_state_label(const DesktopApp& app, RuntimeHeartbeat heartbeat);

// The display name of the row's agent profile, else "Unassigned" / "未归档".
std::string session_agent_name(const DesktopApp& app, const SessionRow& row);

// The interface-language member of the pair, its "{}" places filled with the arguments.
template <class... Args>
std::string filled(const DesktopApp& app, std::string_view english, std::string_view chinese, const Args&... args) {
    return fmt::format(fmt::runtime(app.localized(english, chinese)), args...);
}

// Input callbacks: the message a widget builds from its new value.
template <class M>
ui::Callback<DesktopMessage, std::string> on_text() {
    return ui::Callback<DesktopMessage, std::string>(&text_message<M>);
}

template <class M>
ui::Callback<DesktopMessage, bool> on_flag() {
    return ui::Callback<DesktopMessage, bool>(&flag_message<M>);
}

template <class M, class V>
ui::Callback<DesktopMessage, V> on_keyed(std::string key) {
    return ui::Callback<DesktopMessage, V>(&keyed_message<M, V>, std::move(key));
}

}  // namespace desktop::views
