// The program's entry: the first snapshot is loaded before any window exists, then the window
// runs until it is closed.

#include <cstdio>

#include <fmt/format.h>

#include "desktop/app/snapshot_load.hpp"
#include "desktop/views/window_app.hpp"

namespace {

int desktop_main() {
    desktop::LoadedSnapshot start = desktop::load_snapshot_and_credentials(desktop::standard_snapshot_sources());
    auto ran = desktop::run_gui(std::move(start), desktop::desktop_window_settings());
    if (!ran) {
        fmt::print(stderr, "{}\n", ui::qt::start_failure_line(ran.error()));
        return 1;
    }
    return 0;
}

}  // namespace

int main() { return desktop_main(); }
