// The desktop's start on a generated agent directory of many indexed sessions: from the start
// of a fresh process to the first painted frame of the window, which shows the first snapshot
// (loaded while Qt and the hidden window start, as the program does, and shown as it shows it). The baseline, in the same run, is
// the snapshot load alone in a fresh process of its own. Each run is a child process started
// from this one; the two kinds alternate, and an untimed load before each pair keeps the
// session index fresh so neither re-indexes. Prints the medians, their ratio, the steps of the
// start and the resident memory after the first frame; and, as floors of the time before the
// entry, the same spawn's start to entry of a program of the C library alone and of this
// program doing nothing else. Runs offscreen unless QT_QPA_PLATFORM
// says otherwise; the network probes of the load are the real ones in both kinds.
// Flags: --sessions=N (default 10000), --runs=N (default 5).

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "desktop/app/snapshot_load.hpp"
#include "desktop/views/window_app.hpp"
#include "platform/environment.hpp"
#include "platform/executable.hpp"
#include "platform/process.hpp"
#include "support/agent_dir.hpp"
#include "support/bench_args.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;  // the system-wide monotonic clock, shared with the children
using Figures = std::map<std::string, std::int64_t>;

std::int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The resident set of this process in KiB, from /proc (0 where there is none).
std::int64_t resident_kib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:")) return std::stoll(line.substr(6));
    return 0;
}

// Quits the event loop once the window has handled its first paint.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            QMetaObject::invokeMethod(qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }
    bool seen() const { return seen_; }

private:
    bool seen_ = false;
};

std::int64_t ns_of(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// The child that starts the desktop as its entry does and reports when the first frame was
// painted. Prints "key=value" lines.
int child_frame() {
    const std::int64_t entered = now_ns();
    desktop::StartSteps steps;
    auto runner = desktop::start_window(desktop::standard_snapshot_sources(), desktop::desktop_window_settings(), &steps);
    if (!runner) {
        fmt::print(stderr, "{}\n", ui::qt::start_failure_line(runner.error()));
        return 1;
    }
    const std::int64_t created = now_ns();
    FirstPaint first_paint;
    (*runner)->window().installEventFilter(&first_paint);
    QTimer::singleShot(std::chrono::seconds(60), [] { QCoreApplication::exit(2); });
    if ((*runner)->exec() != 0 || !first_paint.seen()) return 2;  // shown as the entry shows it
    const std::int64_t painted = now_ns();
    fmt::print("entered={}\nwindow={}\npainted={}\nrss_kib={}\nsessions={}\n", entered, created, painted,
               resident_kib(), (*runner)->app().state().snapshot->sessions.size());
    fmt::print("qt_started={}\nwindow_prepared={}\nwarm_rendered={}\nwindow_warmed={}\nload_ended={}\nload_joined={}\n"
               "first_view={}\n",
               ns_of(steps.qt_started), ns_of(steps.window_prepared), ns_of(steps.warm_rendered), ns_of(steps.window_warmed),
               ns_of(steps.load_ended), ns_of(steps.load_joined), ns_of(steps.first_view));
    return 0;
}

// The child that does nothing but report its entry: what starting this program costs.
int child_entry() {
    fmt::print("entered={}\n", now_ns());
    return 0;
}

// The child that only loads the snapshot, as the entry does before the window.
int child_load() {
    const std::int64_t entered = now_ns();
    desktop::LoadedSnapshot start = desktop::load_snapshot_and_credentials(desktop::standard_snapshot_sources());
    const std::int64_t loaded = now_ns();
    fmt::print("entered={}\nloaded={}\nsessions={}\n", entered, loaded, start.snapshot->sessions.size());
    return 0;
}

std::optional<Figures> run_child(const bench_support::AgentDir& dir, const fs::path& program, const char* mode) {
    auto spec = platform::command(program, mode[0] != 0 ? std::vector<std::string>{mode} : std::vector<std::string>{});
    spec.cwd = dir.root;
    spec.env = {{"KIVO_CODING_AGENT_DIR", dir.agent().string()}, {"KIVO_SESSIONS_DIR", dir.sessions_dir().string()}};
    if (!platform::env_unicode("QT_QPA_PLATFORM")) spec.env.emplace_back("QT_QPA_PLATFORM", "offscreen");
    const std::int64_t started = now_ns();
    auto ran = platform::run_captured(spec, "", std::chrono::seconds(300));
    if (!ran || !ran->status || !ran->status->success()) {
        fmt::print(stderr, "{} child failed: {}\n", mode, ran ? ran->stderr_bytes : ran.error().message());
        return std::nullopt;
    }
    Figures figures{{"started", started}};
    std::istringstream lines(ran->stdout_bytes);
    for (std::string line; std::getline(lines, line);)
        if (const auto eq = line.find('='); eq != std::string::npos)
            figures[line.substr(0, eq)] = std::stoll(line.substr(eq + 1));
    return figures;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

double ms(std::int64_t from, std::int64_t to) { return double(to - from) / 1e6; }

int parent(int argc, char** argv) {
    bench_support::AgentDir dir;
    dir.sessions = bench_support::take_size_flag(argc, argv, "--sessions", 10000, 1);
    const std::size_t runs = std::max<std::size_t>(1, bench_support::take_size_flag(argc, argv, "--runs", 5, 1));
    dir.root = fs::temp_directory_path() / "kivo-bench-startup";
    if (!bench_support::generate_agent_dir(dir)) return 1;
    const auto self = platform::executable_path();
    if (!self) {
        fmt::print(stderr, "cannot find this program's own path\n");
        return 1;
    }

    const fs::path entry_clock = KIVO_ENTRY_CLOCK;
    std::vector<double> load, start, before_main, entry_to_window, first_paint, rss_mib, floor_entry, own_entry;
    std::map<std::string, std::vector<double>> steps;  // the steps of the start, where reported
    std::int64_t listed = 0;
    for (std::size_t i = 0; i < runs; ++i) {
        if (!run_child(dir, *self, "--child-load")) return 1;  // untimed: re-indexes when stale
        const auto alone = run_child(dir, *self, "--child-load");
        const auto frame = run_child(dir, *self, "--child-frame");
        const auto floor = run_child(dir, entry_clock, "");
        const auto own = run_child(dir, *self, "--child-entry");
        if (!alone || !frame || !floor || !own) return 1;
        floor_entry.push_back(ms(floor->at("started"), floor->at("entered")));
        own_entry.push_back(ms(own->at("started"), own->at("entered")));
        const Figures& a = *alone;
        const Figures& f = *frame;
        load.push_back(ms(a.at("entered"), a.at("loaded")));
        start.push_back(ms(f.at("started"), f.at("painted")));
        before_main.push_back(ms(f.at("started"), f.at("entered")));
        entry_to_window.push_back(ms(f.at("entered"), f.at("window")));
        first_paint.push_back(ms(f.at("window"), f.at("painted")));
        rss_mib.push_back(double(f.at("rss_kib")) / 1024.0);
        const auto step = [&](const char* name, const char* from, const char* to) {
            if (f.contains(from) && f.contains(to)) steps[name].push_back(ms(f.at(from), f.at(to)));
        };
        step("qt", "entered", "qt_started");
        step("prepare", "qt_started", "window_prepared");
        step("warm", "window_prepared", "window_warmed");
        step("warm_render", "window_prepared", "warm_rendered");
        step("warm_paint", "warm_rendered", "window_warmed");
        step("load", "entered", "load_ended");
        step("wait", "window_warmed", "load_joined");
        step("after_load", "load_ended", "painted");
        step("first_view", "load_joined", "first_view");
        listed = f.at("sessions");
    }

    fmt::print("startup: {} indexed sessions in {}, {} listed; medians of {} runs\n", dir.sessions,
               dir.agent().string(), listed, runs);
    fmt::print("  process start to the first painted frame: {:.1f} ms\n", median(start));
    fmt::print("    process start to the entry (exec, libraries, static set-up): {:.1f} ms\n", median(before_main));
    fmt::print("      floor: the same for a program of the C library alone: {:.1f} ms\n", median(floor_entry));
    fmt::print("      the same for this program doing nothing else: {:.1f} ms\n", median(own_entry));
    fmt::print("    entry to the window created (the load with Qt's start beside it, then the worker pool,\n"
               "    state, window and first view): {:.1f} ms\n",
               median(entry_to_window));
    fmt::print("    show to the first painted frame: {:.1f} ms\n", median(first_paint));
    const auto print_step = [&](const char* name, const char* text) {
        if (steps.contains(name)) fmt::print("    {}: {:.1f} ms\n", text, median(steps[name]));
    };
    print_step("load", "  of which: entry to the load's end, on its own thread");
    print_step("qt", "  beside it: entry to Qt's application and default font");
    print_step("prepare", "  then the worker pool and the hidden native window");
    print_step("warm", "  then the frame of the empty snapshot rendered and painted off screen");
    print_step("warm_render", "    of which rendered (its widgets made)");
    print_step("warm_paint", "    and painted off screen");
    print_step("wait", "  then waiting for the load (0 when the load ended first)");
    print_step("first_view", "  after the join: the state and the first view rendered");
    print_step("after_load", "  the load's end to the first painted frame");
    fmt::print("  snapshot load alone (baseline, its own process, same run): {:.1f} ms\n", median(load));
    fmt::print("  ratio start / load alone: {:.2f}\n", median(load) > 0 ? median(start) / median(load) : 0.0);
    fmt::print("  resident memory after the first frame: {:.1f} MiB\n", median(rss_mib));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--child-frame") return child_frame();
    if (mode == "--child-load") return child_load();
    if (mode == "--child-entry") return child_entry();
    return parent(argc, argv);
}
