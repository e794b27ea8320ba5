/*
 * Checks, measures, decodes, repairs and trims UTF-8 held in plain byte ranges, with no state kept
 * between calls. The pointer form of sequence_length decides what is well-formed for the walking
 * validator, and through the string_view form also for decoding, character counting and repair.
 * Faulty input is reported through return values: a pointer to the fault, a length of 0, or a
 * replacement character in the output. ill_formed_length relies on its caller having first got 0
 * from sequence_length at the same offset.
 */
#include "text/utf8.hpp"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include <simdjson.h>

namespace text {

namespace {

// Length of the well-formed sequence at p (first byte >= 0x80), or 0: no overlong
// forms, surrogates or values past U+10FFFF.
inline std::size_t sequence_length(const unsigned char* p, const unsigned char* end) {
    const unsigned char c = p[0];
    // The bounds test comes before the read, so a sequence cut off by `end` gives 0 instead of
    // reading past it.
    auto cont = [&](std::size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
        return p + i < end && p[i] >= lo && p[i] <= hi;
    };
    if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
    // A narrowed second byte keeps out overlong forms: E0 80 80 fails here because 80 is below A0.
    // Likewise ED A0 80, the surrogate U+D800, fails below because A0 is above 9F.
    if (c == 0xE0) return cont(1, 0xA0) && cont(2) ? 3 : 0;
    if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) return cont(1) && cont(2) ? 3 : 0;
    if (c == 0xED) return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
    if (c == 0xF0) return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
    if (c == 0xF4) return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
    return 0;
}

}  // namespace

const char* first_invalid_utf8(const char* begin, const char* end) {
    // Longer texts are checked in bulk first; only a faulty one is walked to its fault.
    constexpr std::ptrdiff_t kBulk = 64;
    if (end - begin >= kBulk && simdjson::validate_utf8(begin, static_cast<std::size_t>(end - begin))) return nullptr;
    const auto* p = reinterpret_cast<const unsigned char*>(begin);
    const auto* e = reinterpret_cast<const unsigned char*>(end);
    while (p < e) {
        // ASCII runs are the common case: eight bytes at a time, and straight to the
        // next byte >= 0x80 within a word.
        if (e - p >= 8) {
            std::uint64_t word;
            // Copying avoids an unaligned read through a cast pointer.
            std::memcpy(&word, p, 8);
            const std::uint64_t high = word & 0x8080808080808080ull;
            if (high == 0) {
                p += 8;
                continue;
            }
            // `high` holds just the top bit of each byte, so the zeros before the first set bit
            // give its byte index. With the first such byte at index 2, little endian counts 23
            // zeros and big endian 16, and both divide by 8 to 2.
            const int skip = std::endian::native == std::endian::little ? std::countr_zero(high) : std::countl_zero(high);
            p += skip / 8;
        } else if (*p < 0x80) {
            ++p;
            continue;
        }
        // Both ways of getting here leave p on a byte >= 0x80, as this overload requires.
        const auto len = sequence_length(p, e);
        if (len == 0) return reinterpret_cast<const char*>(p);
        p += len;
    }
    return nullptr;
}

std::size_t sequence_length(std::string_view s, std::size_t i) {
    if (i >= s.size()) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + i;
    // ASCII is settled here because the pointer overload would return 0 for it.
    if (*p < 0x80) return 1;
    return sequence_length(p, reinterpret_cast<const unsigned char*>(s.data()) + s.size());
}

// `i` must be below s.size(): the first byte is read unchecked.
std::size_t ill_formed_length(std::string_view s, std::size_t i) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + i;
    const auto* end = reinterpret_cast<const unsigned char*>(s.data()) + s.size();
    const unsigned char c = p[0];
    std::size_t need = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        need = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 1;
    }
    std::size_t got = 1;
    // F0 9F 98 41 stops at 41 and gives 3, while ED A0 80 stops at once and gives 1.
    while (got < need && p + got < end) {
        const unsigned char b = p[got];
        const bool ok = got == 1 ? (b >= lo && b <= hi) : (b >= 0x80 && b <= 0xBF);
        if (!ok) break;
        ++got;
    }
    return got;
}

Decoded decode(std::string_view s, std::size_t i) {
    const std::size_t len = sequence_length(s, i);
    const auto b = [&](std::size_t k) { return char32_t(static_cast<unsigned char>(s[i + k])); };
    switch (len) {
        case 1: return {b(0), 1};
        case 2: return {((b(0) & 0x1F) << 6) | (b(1) & 0x3F), 2};
        // E2 82 AC gives 0x2000 | 0x80 | 0x2C, which is U+20AC.
        case 3: return {((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F), 3};
        case 4: return {((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F), 4};
        default: return {};
    }
}

std::size_t char_count(std::string_view s) {
    std::size_t count = 0;
    // char_length is at least 1, so the loop also gets past ill-formed bytes.
    for (std::size_t i = 0; i < s.size(); i += char_length(s, i)) ++count;
    return count;
}

std::size_t char_offset(std::string_view s, std::size_t n) {
    std::size_t i = 0;
    for (; i < s.size() && n > 0; --n) i += char_length(s, i);
    return i;
}

std::size_t boundary_at_or_after(std::string_view s, std::size_t i) {
    while (i < s.size() && is_continuation_byte(s[i])) ++i;
    return i < s.size() ? i : s.size();
}

std::string lossy_utf8(std::string_view s) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    if (is_valid_utf8(s)) return std::string(s);
    std::string out;
    // A one-byte fault grows to three bytes, so the spare 8 cover four of them before the string
    // must grow.
    out.reserve(s.size() + 8);
    for (std::size_t i = 0; i < s.size();) {
        if (const std::size_t len = sequence_length(s, i)) {
            out.append(s.substr(i, len));
            i += len;
        } else {
            out += kReplacement;
            i += ill_formed_length(s, i);
        }
    }
    return out;
}

bool is_unicode_space(char32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

std::string_view trim_unicode_space(std::string_view text) {
    for (;;) {
        const auto d = decode(text, 0);
        // Length 0 means the text is empty or starts with an ill-formed byte; both end the
        // trimming.
        if (d.length == 0 || !is_unicode_space(d.code_point)) break;
        text.remove_prefix(d.length);
    }
    while (!text.empty()) {
        // Step back to the start of the last code point.
        std::size_t start = text.size() - 1;
        while (start > 0 && text.size() - start < 4 && is_continuation_byte(text[start])) --start;
        const auto d = decode(text, start);
        // The decoded length must reach exactly to the end. For 20 80 the step back lands on the
        // space, but its length 1 is not the 2 bytes left, so both stay.
        if (d.length != text.size() - start || !is_unicode_space(d.code_point)) break;
        text.remove_suffix(d.length);
    }
    return text;
}

}  // namespace text
