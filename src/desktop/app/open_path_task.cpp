/*
 * Opens the path and reports back with PathOpened, which carries an error text only on failure.
 */
#include "desktop/app/desktop_task.hpp"
#include "desktop/app/opener.hpp"

namespace desktop {

DesktopMessage run_task(const OpenPathTask& task, Services&) {
    auto opened = open_path(task.path);
    return PathOpened{task.path, opened ? std::nullopt : std::optional<std::string>(std::move(opened.error()))};
}

}  // namespace desktop
