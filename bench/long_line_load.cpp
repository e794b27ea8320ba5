// Loading a JSONL session file whose entry line is longer than many ranges, with one
// worker and with eight: the ranges that start inside the line pass it over, so eight
// workers should cost about what one does. Times are the process's CPU time, all
// threads together. Extra flag: --line_mb=N (default 50).

#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "platform/atomic_file.hpp"
#include "session/jsonl_reader.hpp"
#include "support/bench_args.hpp"
#include "support/rate_reporter.hpp"

namespace {

// Writes a small session file with one huge entry between two short ones, loads it repeatedly with
// one worker and with eight, and compares the cost. Both benchmarks share the file on disk, so it
// is removed only after they have run. The summary looks the rates up by names that must match the
// ones built during registration.
constexpr int kRepetitions = 5;

struct Corpus {
    std::filesystem::path path;
    std::int64_t bytes = 0;
};

// Builds one message line with its line end. The text goes in unescaped, so it must not hold
// quotes, backslashes or control characters. Doubled braces are how fmt writes a single one.
std::string entry(std::string_view id, std::string_view parent, std::string_view text) {
    return fmt::format(
        R"({{"type":"message","id":"{}","parentId":"{}","timestamp":"2026-01-01T00:00:01.000Z","message":{{"role":"user","content":"{}"}}}})"
        "\n",
        id, parent, text);
}

void load(benchmark::State& state, const Corpus& c, std::size_t workers) {
    for (auto _ : state) {
        {
            auto r = session::open_jsonl(c.path, {.workers = workers});
            // The file has three entries, and the header is not one of them; another count means
            // that a line was lost or split.
            if (!r || r->session.entries.size() != 3) {
                state.SkipWithError("load failed");
                return;
            }
            benchmark::DoNotOptimize(r->session.entries.data());
            // Stops the clock before the inner block ends, because that is where the loaded
            // session is freed. Timing resumes after the block, so the freeing is not counted.
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * c.bytes);
}

}  // namespace

int main(int argc, char** argv) {
    const auto line_bytes = bench_support::take_size_flag(argc, argv, "--line_mb", 50, 1000 * 1000);
    std::vector<std::string> extra_args;
    auto args = bench_support::with_interleaving(argc, argv, extra_args);
    int arg_count = static_cast<int>(args.size());
    benchmark::Initialize(&arg_count, args.data());
    if (benchmark::ReportUnrecognizedArguments(arg_count, args.data())) return 1;

    Corpus corpus;
    corpus.path = std::filesystem::temp_directory_path() / "kivo-bench-long-line.jsonl";
    // The header, then entries a, b and c, each naming the one before as its parent. Only b is
    // long.
    const std::string text = R"({"type":"session","version":3,"id":"s1","timestamp":"2026-01-01T00:00:00.000Z","cwd":"/w"})"
                             "\n" +
                             entry("a", "", "short") + entry("b", "a", std::string(line_bytes, 'x')) + entry("c", "b", "tail");
    if (auto r = platform::replace_file_atomically(corpus.path, text); !r) {
        fmt::print(stderr, "cannot write {}: {}\n", corpus.path.string(), r.error().message());
        return 1;
    }
    corpus.bytes = static_cast<std::int64_t>(text.size());
    fmt::print("session file: {:.1f} MB, one line of {:.1f} MB\n", static_cast<double>(corpus.bytes) / 1e6,
               static_cast<double>(line_bytes) / 1e6);

    // The worker count is part of the name, which gives the two runs separate rates.
    for (const std::size_t workers : {1, 8})
        benchmark::RegisterBenchmark(fmt::format("long_line_load/workers:{}", workers).c_str(), load, std::cref(corpus),
                                     workers)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.5)
            ->Repetitions(kRepetitions)
            ->ReportAggregatesOnly(true)
            ->MeasureProcessCPUTime();

    bench_support::RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::filesystem::remove(corpus.path);

    const double one = reporter.rate("long_line_load/workers:1");
    const double eight = reporter.rate("long_line_load/workers:8");
    if (one == 0 || eight == 0) return 0;
    // Time is the inverse of rate, so the one-worker rate goes on top: 1000 MB/s against 800 MB/s
    // means that eight workers take 1.25x the CPU time.
    fmt::print("\neight workers take {:.2f}x one worker's CPU time\n", one / eight);
    return 0;
}
