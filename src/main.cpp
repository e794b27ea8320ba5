// The program's entry: the first snapshot is loaded while Qt starts, the window is created on
// it, then runs until it is closed.

#include <cstdio>

#include <fmt/format.h>

#include "desktop/app/snapshot_load.hpp"
#include "desktop/views/window_app.hpp"

namespace {

int desktop_main() {
    auto runner = desktop::start_window(desktop::standard_snapshot_sources(), desktop::desktop_window_settings());
    if (!runner) {
        fmt::print(stderr, "{}\n", ui::qt::start_failure_line(runner.error()));
        return 1;
    }
    (*runner)->exec();
    return 0;
}

}  // namespace

int main() { return desktop_main(); }
