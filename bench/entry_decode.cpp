// Decoding the entry lines of one generated session transcript into SessionEntry values
// (parse and typed read, single-threaded), against simdjson's DOM parse of the same
// bytes; our bare parse is shown for reference. Extra flag: --transcript_mb=N (default 64).

#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <simdjson.h>

#include "json/document.hpp"
#include "session/session_entry.hpp"
#include "support/bench_args.hpp"
#include "support/parse_baselines.hpp"
#include "support/rate_reporter.hpp"
#include "support/transcript.hpp"

namespace {

// Builds one corpus in memory, checks it with both decoders, then times three ways of reading the
// same entry lines. The benchmarks get the corpus by reference, so it must live until the run is
// over. All three are given the same byte count, which is what lets their rates be divided by each
// other. The name constants serve twice, for registering a benchmark and for asking the reporter
// for its rate, so the two uses cannot drift apart.
constexpr std::uint64_t kSeed = 20250314;
constexpr std::string_view kDecode = "entry_decode/session_entry";
constexpr std::string_view kParse = "entry_decode/parse_only";
constexpr std::string_view kSimdjson = "entry_decode/simdjson_dom";

struct Corpus {
    std::string text;
    // Views into `text`: a copied Corpus would still point at the text of the one it was copied
    // from.
    std::vector<std::string_view> lines;  // entry lines: the header line is left out
    // simdjson reads a little past the end of its input, so it gets its own copies with spare
    // bytes behind them.
    std::vector<simdjson::padded_string> padded;
    std::int64_t bytes = 0;               // the lines without their line ends
};

Corpus make_corpus(std::size_t target_bytes) {
    Corpus c;
    c.text = bench_support::generate_transcript(target_bytes, kSeed);
    auto lines = bench_support::split_lines(c.text);
    // Needs at least one line, since `begin() + 1` on an empty list is undefined.
    c.lines.assign(lines.begin() + 1, lines.end());
    c.padded.reserve(c.lines.size());
    for (auto line : c.lines) {
        // Copied here so that the padding costs nothing inside the timed loops.
        c.padded.emplace_back(line);
        c.bytes += static_cast<std::int64_t>(line.size());
    }
    return c;
}

// Every line must decode and parse, or the comparison means nothing.
bool verify(const Corpus& c) {
    json::Document doc;
    simdjson::dom::parser parser;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
        if (auto r = session::SessionEntry::from_json_str(c.lines[i], doc); !r) {
            // `lines[0]` is the transcript's second line, because the header was dropped and
            // people count from one; hence `i + 2`.
            fmt::print(stderr, "entry line {}: {}\n", i + 2, r.error().to_string());
            return false;
        }
        if (auto r = parser.parse(c.padded[i]); r.error()) {
            fmt::print(stderr, "entry line {}: simdjson: {}\n", i + 2, simdjson::error_message(r.error()));
            return false;
        }
    }
    return true;
}

void decode_entries(benchmark::State& state, const Corpus& c) {
    // Kept outside the loops so that one document serves every line of every pass.
    json::Document scratch;
    for (auto _ : state) {
        for (auto line : c.lines) {
            auto entry = session::SessionEntry::from_json_str(line, scratch);
            if (!entry) {
                // SkipWithError only marks the run as failed; the return is what leaves the loop.
                state.SkipWithError("decode failed");
                return;
            }
            // Without a use of the result the compiler could drop work whose outcome nobody reads.
            benchmark::DoNotOptimize(entry->index());
        }
    }
    // One iteration is a full pass over the lines, so 10 passes over 64,000,000 bytes count as
    // 640,000,000.
    state.SetBytesProcessed(state.iterations() * c.bytes);
}

}  // namespace

int main(int argc, char** argv) {
    // Has to be taken before the library sees the arguments, as the check below ends the program
    // on a flag it does not know.
    const auto target = bench_support::take_size_flag(argc, argv, "--transcript_mb", 64);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    const auto started = std::chrono::steady_clock::now();
    const Corpus corpus = make_corpus(target);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    fmt::print("transcript: {:.1f} MB, {} entry lines, generated in {:.2f} s; simdjson kernel: {}\n",
               static_cast<double>(corpus.text.size()) / 1e6, corpus.lines.size(), took.count(),
               simdjson::get_active_implementation()->name());
    if (!verify(corpus)) return 1;

    benchmark::RegisterBenchmark(std::string(kDecode).c_str(), decode_entries, std::cref(corpus))
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
    benchmark::RegisterBenchmark(std::string(kParse).c_str(), bench_support::parse_lines_ours, std::cref(corpus.lines),
                                 corpus.bytes)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
    benchmark::RegisterBenchmark(std::string(kSimdjson).c_str(), bench_support::parse_lines_simdjson,
                                 std::cref(corpus.padded), corpus.bytes)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);

    bench_support::RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double decode = reporter.rate(std::string(kDecode));
    const double parse = reporter.rate(std::string(kParse));
    const double simd = reporter.rate(std::string(kSimdjson));
    // The parse rate is not tested, because it is only printed and never divided by.
    if (decode == 0 || simd == 0) return 0;  // filtered out
    // With decode at 500 MB/s and simdjson at 2000 MB/s this prints a ratio of 0.250 and 4.00x.
    fmt::print("\nSessionEntry decode: {:8.1f} MB/s\nour parse only:      {:8.1f} MB/s\nsimdjson DOM parse:  {:8.1f} MB/s\n"
               "ratio decode/simdjson: {:.3f} (simdjson is {:.2f}x faster)\n",
               decode / 1e6, parse / 1e6, simd / 1e6, decode / simd, simd / decode);
    return 0;
}
