#pragma once

// The two parse loops the benchmarks compare against: our parser and simdjson's DOM
// parser over the lines of a transcript. Header-only: the benchmark links simdjson.

#include <cstdint>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include "json/document.hpp"

namespace bench_support {

inline void parse_lines_ours(benchmark::State& state, const std::vector<std::string_view>& lines, std::int64_t bytes) {
    json::Document doc;
    for (auto _ : state) {
        for (auto line : lines) {
            auto root = doc.parse(line);
            if (!root) {
                state.SkipWithError("parse failed");
                return;
            }
            benchmark::DoNotOptimize(root->index());
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

inline void parse_lines_simdjson(benchmark::State& state, const std::vector<simdjson::padded_string>& lines,
                                 std::int64_t bytes) {
    simdjson::dom::parser parser;
    for (auto _ : state) {
        for (const auto& line : lines) {
            auto root = parser.parse(line);
            if (root.error()) {
                state.SkipWithError("parse failed");
                return;
            }
            benchmark::DoNotOptimize(root.value_unsafe());
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

}  // namespace bench_support
