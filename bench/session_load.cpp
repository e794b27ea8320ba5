// Loading a generated JSONL session file into a Session, on one thread and on the
// parallel workers, against simdjson parsing the same lines on one core.
// Rates are taken from wall-clock time, since the parallel load works on other threads.
// The first load in the process pays for first-touch page faults of the whole session's
// memory, and the second for the heap glibc handed back to the system after the first
// was freed (its trim and mmap thresholds settle on the first free of a large block).
// Both are timed once on their own before the repetitions, which then show the steady
// state (each repetition may be a single load).
// The load digests every byte it holds (XXH3-128); that digest alone over the same
// bytes is timed too, as the floor it sets for one thread.
// Extra flag: --transcript_mb=N (default 200).

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <simdjson.h>

#include "platform/content_digest.hpp"
#include "platform/file.hpp"
#include "platform/thread.hpp"
#include "session/jsonl_reader.hpp"
#include "support/bench_args.hpp"
#include "support/parse_baselines.hpp"
#include "support/rate_reporter.hpp"
#include "support/transcript.hpp"

namespace {

constexpr std::uint64_t kSeed = 7;
// The summary takes each benchmark's median over its repetitions, which run
// interleaved, so a burst of other work on the machine moves it less.
constexpr int kRepetitions = 5;

struct Corpus {
    std::filesystem::path path;
    std::int64_t bytes = 0;
    std::vector<simdjson::padded_string> padded;
    std::vector<std::string_view> lines;  // with their line ends, into `text`
    std::string text;
};

// Page faults the process took so far.
long minor_faults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Shows each repetition's page faults per load beside its time: the steady state takes none.
void load(benchmark::State& state, const Corpus& c, std::size_t workers) {
    long faults = 0;
    for (auto _ : state) {
        {
            const long f0 = minor_faults();
            auto r = session::open_jsonl(c.path, {.workers = workers});
            if (!r || !r->corrupted_entries.empty()) {
                state.SkipWithError("load failed");
                return;
            }
            benchmark::DoNotOptimize(r->session.entries.data());
            faults += minor_faults() - f0;
            // Freeing the loaded session is not part of loading it.
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * c.bytes);
    state.counters["faults"] = benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
}

// The content digest of the file's bytes fed a line at a time, as the one-thread load
// feeds them.
void digest_lines(benchmark::State& state, const Corpus& c) {
    platform::ContentHashStream digest;
    for (auto _ : state) {
        for (auto line : c.lines) digest.update(line);
        benchmark::DoNotOptimize(digest.finish());
    }
    state.SetBytesProcessed(state.iterations() * c.bytes);
}

// Wall-clock milliseconds of one single-thread load.
double timed_load_ms(const Corpus& c) {
    const auto started = std::chrono::steady_clock::now();
    auto r = session::open_jsonl(c.path, {.workers = 1});
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - started;
    return r ? took.count() : -1.0;
}

}  // namespace

int main(int argc, char** argv) {
    const auto target = bench_support::take_size_flag(argc, argv, "--transcript_mb", 200);
    std::vector<std::string> extra_args;
    auto args = bench_support::with_interleaving(argc, argv, extra_args);
    int arg_count = static_cast<int>(args.size());
    benchmark::Initialize(&arg_count, args.data());
    if (benchmark::ReportUnrecognizedArguments(arg_count, args.data())) return 1;

    Corpus corpus;
    corpus.path = std::filesystem::temp_directory_path() / fmt::format("kivo-bench-session-{}.jsonl", kSeed);
    if (auto r = bench_support::write_transcript(corpus.path, target, kSeed); !r) {
        fmt::print(stderr, "cannot write {}: {}\n", corpus.path.string(), r.error().message());
        return 1;
    }
    auto text = platform::read_file(corpus.path);
    if (!text) return 1;
    corpus.text = std::move(*text);
    corpus.bytes = static_cast<std::int64_t>(corpus.text.size());
    for (auto line : bench_support::split_lines(corpus.text)) corpus.padded.emplace_back(line);
    for (std::size_t at = 0; at < corpus.text.size();) {
        const auto nl = corpus.text.find('\n', at);
        const auto end = nl == std::string::npos ? corpus.text.size() : nl + 1;
        corpus.lines.emplace_back(corpus.text.data() + at, end - at);
        at = end;
    }
    fmt::print("session file: {:.1f} MB, {} lines; workers: {}\n", static_cast<double>(corpus.bytes) / 1e6,
               corpus.padded.size(), session::jsonl_worker_count(platform::logical_processors()));

    const auto workers = session::jsonl_worker_count(platform::logical_processors());
    const double first_load_ms = timed_load_ms(corpus);
    const double second_load_ms = timed_load_ms(corpus);
    fmt::print("first single-thread load in the process: {:.1f} ms; second: {:.1f} ms\n", first_load_ms,
               second_load_ms);
    benchmark::RegisterBenchmark("session_load/single_thread", load, std::cref(corpus), std::size_t{1})
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.5)
        ->Repetitions(kRepetitions)
        ->ReportAggregatesOnly(true)
        ->UseRealTime();
    benchmark::RegisterBenchmark("session_load/parallel", load, std::cref(corpus), workers)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.5)
        ->Repetitions(kRepetitions)
        ->ReportAggregatesOnly(true)
        ->UseRealTime();
    benchmark::RegisterBenchmark("session_load/simdjson_one_core", bench_support::parse_lines_simdjson,
                                 std::cref(corpus.padded), corpus.bytes)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.5)
        ->Repetitions(kRepetitions)
        ->ReportAggregatesOnly(true)
        ->UseRealTime();

    benchmark::RegisterBenchmark("session_load/digest_one_core", digest_lines, std::cref(corpus))
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.5)
        ->Repetitions(kRepetitions)
        ->ReportAggregatesOnly(true)
        ->UseRealTime();

    bench_support::RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::filesystem::remove(corpus.path);

    const double single = reporter.rate("session_load/single_thread");
    const double parallel = reporter.rate("session_load/parallel");
    const double simd = reporter.rate("session_load/simdjson_one_core");
    const double digest = reporter.rate("session_load/digest_one_core");
    if (simd == 0) return 0;  // filtered out
    fmt::print("\n");
    if (single != 0)
        fmt::print("single thread: {:8.1f} MB/s  (takes {:.2f}x simdjson's time; cv {:.1f}% over {} repetitions, "
                   "simdjson's {:.1f}%)\n",
                   single / 1e6, simd / single, 100 * reporter.cv("session_load/single_thread"), kRepetitions,
                   100 * reporter.cv("session_load/simdjson_one_core"));
    for (auto [label, ms] : {std::pair{"first load: ", first_load_ms}, std::pair{"second load:", second_load_ms}})
        fmt::print("{}   {:8.1f} MB/s  (takes {:.2f}x simdjson's time)\n", label,
                   static_cast<double>(corpus.bytes) / ms / 1e3, ms * 1e3 * simd / static_cast<double>(corpus.bytes) / 1e6);
    if (parallel != 0)
        fmt::print("parallel:      {:8.1f} MB/s  (takes {:.2f}x simdjson's time)\n", parallel / 1e6, simd / parallel);
    fmt::print("simdjson:      {:8.1f} MB/s  (one core, parse only)\n", simd / 1e6);
    if (digest != 0)
        fmt::print("digest alone:  {:8.1f} MB/s  (takes {:.2f}x simdjson's time; the load digests every byte)\n",
                   digest / 1e6, simd / digest);
    return 0;
}
