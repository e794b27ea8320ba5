#include "desktop/common/text.hpp"

#include <array>
#include <cstdint>

namespace desktop {

namespace {

// Length of the well-formed UTF-8 sequence starting at `i`, or 0 when there is none.
std::size_t sequence_length(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t len = 0;
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        len = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        len = 3;
        lo = lead == 0xE0 ? 0xA0 : 0x80;
        hi = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        len = 4;
        lo = lead == 0xF0 ? 0x90 : 0x80;
        hi = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (i + len > s.size()) {
        return 0;
    }
    if (byte(i + 1) < lo || byte(i + 1) > hi) {
        return 0;
    }
    for (std::size_t k = 2; k < len; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) {
            return 0;
        }
    }
    return len;
}

// Bytes taken by the character at `i` (a lone invalid byte counts as one).
std::size_t char_length(std::string_view s, std::size_t i) {
    const std::size_t len = sequence_length(s, i);
    return len == 0 ? 1 : len;
}

std::uint32_t decode(std::string_view s, std::size_t i, std::size_t len) {
    const auto b = [&](std::size_t k) { return std::uint32_t(static_cast<unsigned char>(s[i + k])); };
    switch (len) {
    case 1: return b(0);
    case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default: return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    }
}

bool is_white_space(std::uint32_t c) {
    constexpr std::array<std::uint32_t, 8> others{0x85, 0xA0, 0x1680, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
    if ((c >= 0x09 && c <= 0x0D) || c == 0x20 || (c >= 0x2000 && c <= 0x200A)) {
        return true;
    }
    for (std::uint32_t o : others) {
        if (o == c) {
            return true;
        }
    }
    return false;
}

// Byte offset where the character at index `n` starts (s.size() past the end).
std::size_t offset_of_char(std::string_view s, std::size_t n) {
    std::size_t i = 0;
    while (i < s.size() && n > 0) {
        i += char_length(s, i);
        --n;
    }
    return i;
}

}  // namespace

std::size_t char_count(std::string_view s) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < s.size(); i += char_length(s, i)) {
        ++count;
    }
    return count;
}

std::string_view first_chars(std::string_view s, std::size_t n) { return s.substr(0, offset_of_char(s, n)); }

std::string_view last_chars(std::string_view s, std::size_t n) {
    const std::size_t total = char_count(s);
    return total <= n ? s : s.substr(offset_of_char(s, total - n));
}

std::string_view trim(std::string_view s) {
    std::size_t begin = 0;
    std::size_t end = s.size();
    // Leading white space.
    while (begin < end) {
        const std::size_t len = sequence_length(s, begin);
        if (len == 0 || !is_white_space(decode(s, begin, len))) {
            break;
        }
        begin += len;
    }
    // Trailing white space: step back over continuation bytes to each character start.
    while (end > begin) {
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80 && end - start < 4) {
            --start;
        }
        const std::size_t len = sequence_length(s, start);
        if (len != end - start || !is_white_space(decode(s, start, len))) {
            break;
        }
        end = start;
    }
    return s.substr(begin, end - begin);
}

bool is_blank(std::string_view s) { return trim(s).empty(); }

std::string lossy_utf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t len = sequence_length(s, i);
        if (len == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(s.substr(i, len));
            i += len;
        }
    }
    return out;
}

std::string truncate_middle(std::string_view s, std::size_t max) {
    const std::size_t count = char_count(s);
    if (count <= max) {
        return std::string(s);
    }
    const std::size_t keep = max == 0 ? 0 : (max - 1) / 2;
    std::string out(first_chars(s, keep));
    out += "\xE2\x80\xA6";
    out += s.substr(offset_of_char(s, count - keep));
    return out;
}

}  // namespace desktop
