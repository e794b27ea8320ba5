#include "desktop/app/desktop_message.hpp"

#include "desktop/app/debug_form.hpp"

namespace desktop {

std::string debug_form(const DesktopMessage& message) {
    return std::visit([](const auto& m) { return debug::message_form(m); }, message);
}

}  // namespace desktop
