/*
 * Searches a byte range for a fixed needle. Empty, oversized and one-byte needles are settled
 * first; longer ones are tried 16 start positions at a time where SSE2 is available, and a plain
 * loop handles the remaining starts, or all of them without SSE2. Both loops move upwards, so the
 * first match is the one returned.
 */
#include "desktop/common/substring_finder.hpp"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace desktop {
namespace {

// Whether the `size` bytes at `a` and `b` agree; needles are short, so no call.
bool same_needle_bytes(const char* a, const char* b, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

}  // namespace

const char* SubstringFinder::find(const char* from, const char* to) const {
    const std::size_t size = needle_.size();
    if (size == 0) return from;
    if (std::size_t(to - from) < size) return to;
    const char* needle = needle_.data();
    if (size == 1) {
        const void* hit = std::memchr(from, needle[0], std::size_t(to - from));
        return hit != nullptr ? static_cast<const char*>(hit) : to;
    }
    // With 20 bytes and a needle of 3, stop is from + 18, so starts 0 to 17 are tried.
    const char* const stop = to - size + 1;  // the last place a match can start, plus one
    const char* at = from;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i last = _mm_set1_epi8(needle[size - 1]);
    // With 16 starts left, the tails load ends at or before `to`, so neither load reads past the
    // range.
    for (; stop - at >= 16; at += 16) {
        const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + size - 1));
        auto both = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(heads, first), _mm_cmpeq_epi8(tails, last))));
        while (both != 0) {
            // The lowest set bit is the earliest candidate in the block.
            const int i = __builtin_ctz(both);
            // Both end bytes already agree, so only the size - 2 bytes between them are compared;
            // a two-byte needle has none and matches at once.
            if (same_needle_bytes(at + i + 1, needle + 1, size - 2)) return at + i;
            // Drops the lowest set bit, so binary 10100 becomes 10000 and the next candidate is
            // tried.
            both &= both - 1;
        }
    }
#endif
    for (; at < stop; ++at) {
        if (at[0] == needle[0] && at[size - 1] == needle[size - 1] && same_needle_bytes(at + 1, needle + 1, size - 2)) return at;
    }
    return to;
}

}  // namespace desktop
