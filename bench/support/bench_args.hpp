#pragma once

#include <cstddef>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace bench_support {

// Removes "--<flag>=N" from the arguments (before Google Benchmark sees them) and gives
// N × unit bytes, or default_count × unit when the flag is absent.
inline std::size_t take_size_flag(int& argc, char** argv, std::string_view flag, std::size_t default_count,
                                  std::size_t unit = 1024 * 1024) {
    std::size_t count = default_count;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with(flag) && arg.size() > flag.size() && arg[flag.size()] == '=')
            count = std::strtoull(arg.data() + flag.size() + 1, nullptr, 10);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return count * unit;
}

// The arguments with Google Benchmark's random interleaving switched on (unless they
// set it): repetitions of different benchmarks then alternate, so a slow spell of the
// machine falls on all of them alike instead of on one. The strings live in `storage`.
inline std::vector<char*> with_interleaving(int argc, char** argv, std::vector<std::string>& storage) {
    constexpr std::string_view flag = "--benchmark_enable_random_interleaving";
    std::vector<char*> out(argv, argv + argc);
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]).starts_with(flag)) return out;
    storage.assign(1, std::string(flag) + "=true");
    out.push_back(storage.back().data());
    return out;
}

}  // namespace bench_support
