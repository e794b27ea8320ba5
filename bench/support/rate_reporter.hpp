#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace bench_support {

// The console output, plus each benchmark's bytes per second for a closing summary:
// the median of its repetitions when it has several, else its one run.
class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            const auto it = run.counters.find("bytes_per_second");
            if (run.error_occurred || it == run.counters.end()) continue;
            const auto& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "cv") cvs[name] = run.real_accumulated_time;
                if (run.aggregate_name != "median") continue;
                medians.insert(name);
            } else if (medians.contains(name)) {
                continue;
            }
            rates[name] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Bytes per second of the named benchmark, or 0 when it did not run.
    double rate(const std::string& name) const {
        const auto it = rates.find(name);
        return it == rates.end() ? 0.0 : it->second;
    }
    // The coefficient of variation of the named benchmark's times over its repetitions
    // (0 when it has none).
    double cv(const std::string& name) const {
        const auto it = cvs.find(name);
        return it == cvs.end() ? 0.0 : it->second;
    }
    std::map<std::string, double, std::less<>> rates;
    std::map<std::string, double, std::less<>> cvs;
    std::set<std::string, std::less<>> medians;
};

}  // namespace bench_support
