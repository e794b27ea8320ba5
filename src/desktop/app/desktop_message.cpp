/*
 * Gives the message type its special members, comparison and debug text, the last two working
 * through the variant beneath it.
 */
#include "desktop/app/desktop_message.hpp"

#include "desktop/app/debug_form.hpp"

namespace desktop {

DesktopMessage::DesktopMessage() = default;
DesktopMessage::DesktopMessage(const DesktopMessage&) = default;
DesktopMessage::DesktopMessage(DesktopMessage&&) noexcept = default;
DesktopMessage& DesktopMessage::operator=(const DesktopMessage&) = default;
DesktopMessage& DesktopMessage::operator=(DesktopMessage&&) noexcept = default;
DesktopMessage::~DesktopMessage() = default;

// The casts pick the variant's own comparison; a plain a == b here would call this operator again
// without end.
bool operator==(const DesktopMessage& a, const DesktopMessage& b) {
    return static_cast<const DesktopMessageVariant&>(a) == static_cast<const DesktopMessageVariant&>(b);
}

std::string debug_form(const DesktopMessage& message) {
    return std::visit([](const auto& m) { return debug::message_form(m); }, message);
}

}  // namespace desktop
