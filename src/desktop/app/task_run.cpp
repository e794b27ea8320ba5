#include "desktop/app/desktop_task.hpp"

namespace desktop {

DesktopMessage run(const DesktopTask& task, Services& services) {
    return std::visit([&](const auto& t) { return run_task(t, services); }, task.as_variant());
}

}  // namespace desktop
