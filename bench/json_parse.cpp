// Parse speed of our JSON reader against simdjson's DOM parser on the lines of one
// generated session transcript. Extra flag: --transcript_mb=N (default 100).

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <simdjson.h>

#include "json/document.hpp"
#include "support/bench_args.hpp"
#include "support/parse_baselines.hpp"
#include "support/rate_reporter.hpp"
#include "support/transcript.hpp"

namespace {

// Generates one transcript, makes sure that both parsers take each of its lines, then times a pass
// over the lines with either parser. Both benchmarks read the same content, one through views and
// the other through padded copies, and report against the same byte count. The corpus is passed by
// reference and so must stay alive until the run ends. The closing ratio is printed only if the
// reporter has a rate for both names.
constexpr std::uint64_t kSeed = 20250314;
constexpr std::string_view kOurs = "json_parse/ours";
constexpr std::string_view kSimdjson = "json_parse/simdjson_dom";

struct Corpus {
    std::string text;
    // These point into `text`, so the string must stay in place and unchanged as long as they are
    // used.
    std::vector<std::string_view> lines;
    std::vector<simdjson::padded_string> padded;
    std::int64_t bytes = 0;  // the lines without their line ends
};

Corpus make_corpus(std::size_t target_bytes) {
    Corpus c;
    c.text = bench_support::generate_transcript(target_bytes, kSeed);
    // The header line stays in, as plain parsing does not care what a line means.
    c.lines = bench_support::split_lines(c.text);
    c.padded.reserve(c.lines.size());
    for (auto line : c.lines) {
        // Makes the padded copy ahead of time, so the simdjson benchmark measures parsing and not
        // copying.
        c.padded.emplace_back(line);
        c.bytes += static_cast<std::int64_t>(line.size());
    }
    return c;
}

// Both parsers must accept every line, or the comparison means nothing.
bool verify(const Corpus& c) {
    // One document and one parser serve all the lines; each result is checked before the next
    // parse reuses them.
    json::Document doc;
    simdjson::dom::parser parser;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
        if (auto r = doc.parse(c.lines[i]); !r) {
            // `i` counts from zero and no line was dropped, so `i + 1` is the line's number in the
            // transcript.
            fmt::print(stderr, "line {}: our parser: {}\n", i + 1, r.error().to_string());
            return false;
        }
        if (auto r = parser.parse(c.padded[i]); r.error()) {
            fmt::print(stderr, "line {}: simdjson: {}\n", i + 1, simdjson::error_message(r.error()));
            return false;
        }
    }
    return true;
}

using bench_support::RateReporter;

}  // namespace

int main(int argc, char** argv) {
    // Our own flag must be gone before the library's check for unknown arguments, which would end
    // the program.
    const auto target = bench_support::take_size_flag(argc, argv, "--transcript_mb", 100);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    const auto started = std::chrono::steady_clock::now();
    const Corpus corpus = make_corpus(target);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    fmt::print("transcript: {:.1f} MB, {} lines, generated in {:.2f} s; simdjson kernel: {}\n",
               static_cast<double>(corpus.text.size()) / 1e6, corpus.lines.size(), took.count(),
               simdjson::get_active_implementation()->name());
    // Runs before anything is registered, so a rejected line stops the program with no rates
    // printed.
    if (!verify(corpus)) return 1;

    // `std::cref` keeps the registration from copying the whole list of lines.
    benchmark::RegisterBenchmark(std::string(kOurs).c_str(), bench_support::parse_lines_ours, std::cref(corpus.lines),
                                 corpus.bytes)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
    benchmark::RegisterBenchmark(std::string(kSimdjson).c_str(), bench_support::parse_lines_simdjson,
                                 std::cref(corpus.padded), corpus.bytes)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);

    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // A benchmark that did not run is told by its missing entry, so both lookups are tested before
    // they are used.
    const auto ours = reporter.rates.find(kOurs);
    const auto simd = reporter.rates.find(kSimdjson);
    if (ours == reporter.rates.end() || simd == reporter.rates.end()) return 0;  // filtered out
    // At 600 MB/s against 2400 MB/s this prints a ratio of 0.250 and 4.00x.
    fmt::print("\nours:     {:8.1f} MB/s\nsimdjson: {:8.1f} MB/s\nratio ours/simdjson: {:.3f} (simdjson is {:.2f}x faster)\n",
               ours->second / 1e6, simd->second / 1e6, ours->second / simd->second, simd->second / ours->second);
    return 0;
}
