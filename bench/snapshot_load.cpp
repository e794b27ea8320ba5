// The snapshot load over a generated agent directory of many indexed sessions, most of them
// small and the most recent ones large, against a bare pass that opens the same files and
// reads the bytes the load must read from the page cache: the index database, the first line
// of every listed session and the sampled sessions whole. Figures:
// - load_snapshot/fresh: the whole load as the window gets it (context, freshness read,
//   listing, bootstrap pass, sections) over an index synced just before;
// - load_snapshot/stale: the same over an index whose last sync is an hour old, so the load
//   brings the index up to date first;
// - sections: the context, the listing and the sections called directly, step by step;
// - bootstrap: the bootstrap pass alone over the listed rows;
// - reindex_all: the full rebuild of the index alone.
// Prints the time of each step and the ratio of each load to the floor. The network probes
// are answered at once (they add at most 2 × 180 ms on a real machine); the process list is
// the real one.
// Extra flags: --sessions=N (default 10000), --large=N (default 24), --large_mb=N (default 5).

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "desktop/app/snapshot_load.hpp"
#include "desktop/context/context_loader.hpp"
#include "desktop/snapshot/collect_sections.hpp"
#include "desktop/snapshot/usage_telemetry.hpp"
#include "platform/environment.hpp"
#include "platform/file.hpp"
#include "session/wall_clock.hpp"
#include "session_index/index_open.hpp"
#include "session_index/rebuild.hpp"
#include "session_index/session_index.hpp"
#include "support/agent_dir.hpp"
#include "support/bench_args.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRepetitions = 5;

using Setup = bench_support::AgentDir;

desktop::LoadEnvironment bench_environment(const Setup& s) {
    auto env = desktop::LoadEnvironment::real();
    auto process_env = env.env;
    const auto agent = s.agent().string();
    const auto sessions = s.sessions_dir().string();
    env.env = [process_env, agent, sessions](std::string_view name) -> std::optional<std::string> {
        if (name == "KIVO_CODING_AGENT_DIR") return agent;
        if (name == "KIVO_SESSIONS_DIR") return sessions;
        return process_env(name);
    };
    const auto root = s.root;
    env.current_dir = [root] { return std::optional(root); };
    env.tcp_probe = [](std::string_view, std::uint16_t, std::chrono::milliseconds) { return true; };
    return env;
}

struct LoadFigures {
    std::chrono::nanoseconds context{};
    std::chrono::nanoseconds listing{};
    double cpu_seconds = 0;  // every thread of the process
    desktop::SectionTimings sections;
    std::int64_t loads = 0;
};

// Sets the index's last sync to `epoch_ms` (outside the timing).
bool set_last_sync(const Setup& s, std::int64_t epoch_ms) {
    auto opened = session_index::open_index(session_index::SessionIndex::in_dir(s.sessions_dir()));
    if (!opened) return false;
    return opened->connection
        .execute(fmt::format("INSERT INTO meta (key,value) VALUES ('last_sync_epoch_ms', '{0}') "
                             "ON CONFLICT(key) DO UPDATE SET value='{0}'",
                             epoch_ms))
        .has_value();
}

desktop::SnapshotSources bench_sources(const Setup& s) {
    const auto env = bench_environment(s);
    return {[env] { return desktop::load_desktop_context(env); },
            [env](std::vector<session_index::SessionIndexRow> rows, desktop::DesktopContext context,
                  const std::shared_ptr<desktop::CredentialLookup>& credentials, std::span<const std::string> also) {
                return desktop::collect_snapshot_sections(rows, std::move(context), env, credentials, also);
            },
            [env] { return std::make_shared<desktop::CredentialLookup>(env); }};
}

// The real load; the index is synced `sync_age_ms` before each load.
void real_load(benchmark::State& state, const Setup& s, std::int64_t sync_age_ms) {
    const auto sources = bench_sources(s);
    for (auto _ : state) {
        state.PauseTiming();
        if (!set_last_sync(s, session::system_now_ms() - sync_age_ms)) {
            state.SkipWithError("cannot set the last sync");
            return;
        }
        state.ResumeTiming();
        auto snapshot = desktop::load_snapshot(sources);
        benchmark::DoNotOptimize(snapshot.sessions.data());
        state.PauseTiming();
        if (snapshot.sessions.size() < s.sessions) state.SkipWithError("load listed too few sessions");
        snapshot = {};
        state.ResumeTiming();
    }
}

void bootstrap_pass(benchmark::State& state, const Setup& s, const std::vector<session_index::SessionIndexRow>& rows) {
    const auto env = bench_environment(s);
    const auto context = desktop::load_desktop_context(env);
    const auto index = session_index::SessionIndex::in_dir(s.sessions_dir());
    for (auto _ : state) {
        if (desktop::bootstrap_agent_sessions(rows, context, index)) {
            state.SkipWithError("the bootstrap saved a session: the rows are not the listing's");
            return;
        }
    }
}

void reindex_pass(benchmark::State& state, const Setup& s) {
    const auto index = session_index::SessionIndex::in_dir(s.sessions_dir());
    for (auto _ : state) {
        if (!session_index::reindex_all(index)) {
            state.SkipWithError("reindex failed");
            return;
        }
    }
}

void full_load(benchmark::State& state, const Setup& s, LoadFigures& figures) {
    const auto env = bench_environment(s);
    const auto index = session_index::SessionIndex::in_dir(s.sessions_dir());
    for (auto _ : state) {
        const auto cpu0 = std::clock();
        const auto t0 = Clock::now();
        auto context = desktop::load_desktop_context(env);
        const auto t1 = Clock::now();
        auto rows = session_index::list_sessions(index);
        const auto t2 = Clock::now();
        if (!rows || rows->size() != s.sessions) {
            state.SkipWithError("index listing failed");
            return;
        }
        auto snapshot = desktop::collect_snapshot_sections(*rows, std::move(context), env, &figures.sections);
        benchmark::DoNotOptimize(snapshot.sessions.data());
        figures.cpu_seconds += static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC;
        figures.context += t1 - t0;
        figures.listing += t2 - t1;
        ++figures.loads;
        state.PauseTiming();  // freeing the snapshot is not part of the load
        snapshot = {};
        state.ResumeTiming();
    }
}

// Reads a file's first line (8 KiB at a time), or the whole file.
std::size_t read_prefix(const fs::path& path, bool whole) {
    auto file = platform::File::open(path, platform::OpenMode::Read);
    if (!file) return 0;
    char buffer[8192];
    std::size_t total = 0;
    for (;;) {
        auto n = file->read(buffer, sizeof buffer);
        if (!n || *n == 0) return total;
        total += *n;
        if (!whole && std::find(buffer, buffer + *n, '\n') != buffer + *n) return total;
    }
}

// The floor: the bytes the load must read, read plainly. The rows' paths come from a
// listing made once outside the timing.
void bare_pass(benchmark::State& state, const Setup& s, const std::vector<session_index::SessionIndexRow>& rows) {
    const auto db = session_index::SessionIndex::in_dir(s.sessions_dir()).db_path;
    for (auto _ : state) {
        std::size_t bytes = platform::read_file(db).value_or(std::string()).size();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            bytes += read_prefix(platform::path_from_utf8(rows[i].path), i < desktop::kTelemetrySessions);
        }
        benchmark::DoNotOptimize(bytes);
    }
}

double median_ms(const std::vector<double>& values) {
    if (values.empty()) return 0;
    auto v = values;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Collects the per-repetition mean time of each benchmark, in milliseconds.
class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                times[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, std::vector<double>> times;
};

void print_figures(const LoadFigures& f, std::map<std::string, std::vector<double>>& times) {
    if (f.loads == 0) return;
    const double floor_ms = median_ms(times["snapshot_load/bare_read_floor"]);
    const auto per_load = [&](std::chrono::nanoseconds d) {
        return std::chrono::duration<double, std::milli>(d).count() / static_cast<double>(f.loads);
    };
    fmt::print("\nmean time per load step over {} loads:\n", f.loads);
    fmt::print("  {:<14} {:9.2f} ms\n", "context", per_load(f.context));
    fmt::print("  {:<14} {:9.2f} ms\n", "index_listing", per_load(f.listing));
    for (std::size_t i = 0; i < desktop::kSectionStepCount; ++i) {
        const auto step = static_cast<desktop::SectionStep>(i);
        fmt::print("  {:<14} {:9.2f} ms\n", desktop::section_step_name(step), per_load(f.sections[step]));
    }
    fmt::print("  {:<14} {:9.2f} ms\n", "cpu, all threads", f.cpu_seconds * 1000 / static_cast<double>(f.loads));
    fmt::print("\nmedians; ratio to the bare read floor ({:.2f} ms):\n", floor_ms);
    for (const char* name : {"snapshot_load/fresh", "snapshot_load/stale", "snapshot_load/sections",
                             "snapshot_load/bootstrap", "snapshot_load/reindex_all"}) {
        const double ms = median_ms(times[name]);
        fmt::print("  {:<26} {:9.2f} ms  ratio {:6.2f}\n", name, ms, floor_ms > 0 ? ms / floor_ms : 0.0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Setup setup;
    setup.sessions = bench_support::take_size_flag(argc, argv, "--sessions", 10000, 1);
    setup.large = bench_support::take_size_flag(argc, argv, "--large", 24, 1);
    setup.large_bytes = bench_support::take_size_flag(argc, argv, "--large_mb", 5);
    setup.root = fs::temp_directory_path() / "kivo-bench-snapshot-load";
    std::vector<std::string> extra_args;
    auto args = bench_support::with_interleaving(argc, argv, extra_args);
    int arg_count = static_cast<int>(args.size());
    benchmark::Initialize(&arg_count, args.data());
    if (benchmark::ReportUnrecognizedArguments(arg_count, args.data())) return 1;

    if (!bench_support::generate_agent_dir(setup)) return 1;
    // The load reads the sessions directory from the environment, and the bootstrap header
    // takes the working directory.
    ::setenv("KIVO_CODING_AGENT_DIR", setup.agent().c_str(), 1);
    ::setenv("KIVO_SESSIONS_DIR", setup.sessions_dir().c_str(), 1);
    fs::current_path(setup.root);
    // One load first: it saves the sessions of the profiles that own none, which the listing
    // below then holds.
    (void)desktop::load_snapshot(bench_sources(setup));
    const auto listed = session_index::list_sessions(session_index::SessionIndex::in_dir(setup.sessions_dir()));
    if (!listed) return 1;
    setup.sessions = listed->size();
    fmt::print("agent dir: {}; {} indexed sessions, {} of {:.1f} MB\n", setup.agent().string(), listed->size(),
               setup.large, static_cast<double>(setup.large_bytes) / 1e6);

    LoadFigures figures;
    constexpr std::int64_t kHourMs = 3'600'000;
    benchmark::RegisterBenchmark("snapshot_load/fresh", real_load, std::cref(setup), std::int64_t{0})
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0)
        ->Repetitions(kRepetitions)
        ->UseRealTime();
    benchmark::RegisterBenchmark("snapshot_load/stale", real_load, std::cref(setup), kHourMs)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0)
        ->Repetitions(kRepetitions)
        ->UseRealTime();
    benchmark::RegisterBenchmark("snapshot_load/bootstrap", bootstrap_pass, std::cref(setup), std::cref(*listed))
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0)
        ->Repetitions(kRepetitions)
        ->UseRealTime();
    benchmark::RegisterBenchmark("snapshot_load/reindex_all", reindex_pass, std::cref(setup))
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0)
        ->Repetitions(kRepetitions)
        ->UseRealTime();
    benchmark::RegisterBenchmark("snapshot_load/sections", full_load, std::cref(setup), std::ref(figures))
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0)
        ->Repetitions(kRepetitions)
        ->UseRealTime();
    benchmark::RegisterBenchmark("snapshot_load/bare_read_floor", bare_pass, std::cref(setup), std::cref(*listed))
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0)
        ->Repetitions(kRepetitions)
        ->UseRealTime();

    Collector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    print_figures(figures, reporter.times);
    return 0;
}
