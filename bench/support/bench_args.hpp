#pragma once

#include <cstddef>
#include <cstdlib>
#include <string_view>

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

}  // namespace bench_support
