#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace bench_support {

// A small deterministic generator (splitmix64): the same seed gives the same sequence on
// every platform, unlike the standard distributions.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // A value in [0, bound); bound > 0 (the modulo bias is irrelevant here).
    std::uint64_t below(std::uint64_t bound) { return next() % bound; }

    // A value in [lo, hi].
    std::uint64_t between(std::uint64_t lo, std::uint64_t hi) { return lo + below(hi - lo + 1); }

    // True with the given chance in percent.
    bool percent(unsigned chance) { return below(100) < chance; }

    // A double in [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

    template <class T>
    const T& pick(std::span<const T> items) {
        return items[below(items.size())];
    }

private:
    std::uint64_t state_;
};

}  // namespace bench_support
