#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>

#include "json/document.hpp"
#include "text/utf8.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace json {

namespace {

constexpr const char* kEofValue = "EOF while parsing a value";
constexpr const char* kEofString = "EOF while parsing a string";
constexpr const char* kEofObject = "EOF while parsing an object";
constexpr const char* kEofList = "EOF while parsing a list";
constexpr const char* kInvalidCodePoint = "invalid unicode code point";

inline bool is_ws(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The value of each hexadecimal digit; -1 for every other byte.
constexpr auto kHexValues = [] {
    std::array<std::int8_t, 256> t{};
    t.fill(-1);
    for (int c = '0'; c <= '9'; ++c) t[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c) t[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c) t[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'A' + 10);
    return t;
}();

inline int hex_value(char c) { return kHexValues[static_cast<unsigned char>(c)]; }

// For a well-formed number that does not fit a double: whether it is too large (else
// too small). Decided from the decimal exponent of its first non-zero digit, so no
// locale-dependent conversion is involved.
bool too_large(const char* p, const char* end) {
    if (*p == '-') ++p;
    std::int64_t integer_digits = 0;  // from the first non-zero digit on
    std::int64_t leading_zeros = 0;   // after the point, before the first non-zero digit
    bool nonzero = false;
    for (; p < end && is_digit(*p); ++p) {
        if (nonzero || *p != '0') {
            nonzero = true;
            ++integer_digits;
        }
    }
    if (p < end && *p == '.') {
        for (++p; p < end && is_digit(*p); ++p) {
            if (nonzero) continue;
            if (*p == '0') ++leading_zeros;
            else nonzero = true;
        }
    }
    std::int64_t exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negative_exponent = p < end && *p == '-';
        if (p < end && (*p == '-' || *p == '+')) ++p;
        for (; p < end && is_digit(*p); ++p)
            if (exponent < 1'000'000'000'000) exponent = exponent * 10 + (*p - '0');
        if (negative_exponent) exponent = -exponent;
    }
    return (integer_digits > 0 ? integer_digits : -leading_zeros) + exponent > 0;
}

// Writes the code point as UTF-8 at `out`; returns the position after it.
char* write_utf8(char* out, std::uint32_t cp) {
    if (cp < 0x80) {
        *out++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out++ = static_cast<char>(0xC0 | (cp >> 6));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (cp >> 12));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (cp >> 18));
        *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

}  // namespace

class Parser {
public:
    // `kept_depth`: values inside more than that many open arrays and objects are
    // checked but not kept (no node, no decoded text).
    Parser(Document& doc, std::string_view text, bool allow_trailing = false, std::size_t kept_depth = kMaxDepth)
        : doc_(doc),
          begin_(text.data()),
          p_(text.data()),
          end_(text.data() + text.size()),
          allow_trailing_(allow_trailing),
          kept_depth_(kept_depth),
          // One bulk check of the whole text spares each string its own; only a text
          // with a fault has its strings checked one by one, so the fault is reported
          // where the reader meets it.
          utf8_checked_(text::is_valid_utf8(text)) {}

    std::expected<ValueRef, Error> run();

private:
    struct Frame {
        std::uint32_t node;
        std::uint32_t count;
        bool object;
    };

    std::unexpected<Error> fail(const char* message, const char* at) const {
        return std::unexpected(Error(message, doc_.position_at(static_cast<std::size_t>(at - begin_))));
    }
    // An error naming the byte at `at` (counted as read).
    std::unexpected<Error> fail_at_byte(const char* message, const char* at) const { return fail(message, at + 1); }

    void skip_ws() {
        while (p_ < end_ && is_ws(*p_)) ++p_;
    }
    std::uint32_t offset(const char* at) const { return static_cast<std::uint32_t>(at - begin_); }
    // Whether the value that starts now is kept.
    bool keeping() const { return depth_ <= kept_depth_; }
    // A new node, or the scratch node (kSkipped) for a value that is not kept.
    [[gnu::always_inline]] std::uint32_t push(Type type, const char* at) {
        if (!keeping()) {
            scratch_ = Document::Node{};
            return kSkipped;
        }
        auto& nodes = doc_.nodes_;
        if (doc_.node_count_ == nodes.size()) [[unlikely]]
            nodes.resize(std::max<std::size_t>(64, nodes.size() * 2));
        Document::Node& n = nodes[doc_.node_count_];
        n = Document::Node{};
        n.type = type;
        n.begin = offset(at);
        return doc_.node_count_++;
    }
    Document::Node& node(std::uint32_t index) { return index == kSkipped ? scratch_ : doc_.nodes_[index]; }
    void finish_scalar(std::uint32_t index) {
        auto& n = node(index);
        n.end = offset(p_);
        n.next = index + 1;
    }

    std::expected<void, Error> parse_string() {
        if (!keeping()) return utf8_checked_ ? parse_string<false, false>() : parse_string<true, false>();
        return utf8_checked_ ? parse_string<false, true>() : parse_string<true, true>();
    }
    // Keep: record the string (decoding escapes); else only check it.
    template <bool CheckUtf8, bool Keep>
    std::expected<void, Error> parse_string();
    std::expected<void, Error> parse_number();
    std::expected<void, Error> parse_literal(const char* word, Type type, bool value);
    std::expected<std::uint32_t, Error> parse_hex4(const char* at);

    Document& doc_;
    const char* begin_;
    const char* p_;
    const char* end_;
    bool allow_trailing_;
    std::size_t kept_depth_;
    bool utf8_checked_;
    static constexpr std::uint32_t kSkipped = std::numeric_limits<std::uint32_t>::max();
    Document::Node scratch_{};
    Frame stack_[kMaxDepth];
    std::size_t depth_ = 0;
    // Bytes of the document's decoded buffer in use; the buffer itself only grows.
    std::size_t decoded_used_ = 0;
};

std::expected<ValueRef, Error> Parser::run() {
    skip_ws();
    if (p_ == end_) return fail(kEofValue, end_);
    for (;;) {
        // A value starts at p_ (not white space, not the end).
        switch (*p_) {
            case '{':
            case '[': {
                const bool object = *p_ == '{';
                if (depth_ == kMaxDepth) return fail_at_byte("recursion limit exceeded", p_);
                const auto index = push(object ? Type::Object : Type::Array, p_);
                stack_[depth_++] = Frame{index, 0, object};
                ++p_;
                skip_ws();
                if (p_ == end_) return fail(object ? kEofObject : kEofList, end_);
                if (*p_ == (object ? '}' : ']')) {
                    ++p_;
                    auto& n = node(index);
                    n.end = offset(p_);
                    n.next = index + 1;
                    n.count = 0;
                    --depth_;
                    break;
                }
                if (object) goto key;
                continue;
            }
            case '"':
                if (auto r = parse_string(); !r) return std::unexpected(r.error());
                break;
            case 't':
                if (auto r = parse_literal("true", Type::Bool, true); !r) return std::unexpected(r.error());
                break;
            case 'f':
                if (auto r = parse_literal("false", Type::Bool, false); !r) return std::unexpected(r.error());
                break;
            case 'n':
                if (auto r = parse_literal("null", Type::Null, false); !r) return std::unexpected(r.error());
                break;
            default:
                if (*p_ == '-' || is_digit(*p_)) {
                    if (auto r = parse_number(); !r) return std::unexpected(r.error());
                    break;
                }
                return fail_at_byte("expected value", p_);
        }

    after_value:
        if (depth_ == 0) {
            if (allow_trailing_) return doc_.root();
            skip_ws();
            if (p_ != end_) return fail_at_byte("trailing characters", p_);
            return doc_.root();
        }
        {
            Frame& f = stack_[depth_ - 1];
            ++f.count;
            skip_ws();
            const char close = f.object ? '}' : ']';
            if (p_ == end_) return fail(f.object ? kEofObject : kEofList, end_);
            if (*p_ == ',') {
                ++p_;
                skip_ws();
                if (p_ == end_) return fail(f.object ? kEofObject : kEofList, end_);
                if (*p_ == close) return fail_at_byte("trailing comma", p_);
                if (f.object) goto key;
                continue;
            }
            if (*p_ == close) {
                ++p_;
                auto& n = node(f.node);
                n.end = offset(p_);
                n.next = doc_.node_count_;
                n.count = f.count;
                --depth_;
                goto after_value;
            }
            return fail_at_byte(f.object ? "expected `,` or `}`" : "expected `,` or `]`", p_);
        }

    key:
        if (*p_ != '"') return fail_at_byte("key must be a string", p_);
        if (auto r = parse_string(); !r) return std::unexpected(r.error());
        skip_ws();
        if (p_ == end_) return fail(kEofObject, end_);
        if (*p_ != ':') return fail_at_byte("expected `:`", p_);
        ++p_;
        skip_ws();
        if (p_ == end_) return fail(kEofValue, end_);
    }
}

std::expected<void, Error> Parser::parse_literal(const char* word, Type type, bool value) {
    const auto index = push(type, p_);
    for (const char* w = word; *w; ++w, ++p_) {
        if (p_ == end_) return fail(kEofValue, end_);
        if (*p_ != *w) return fail_at_byte("expected ident", p_);
    }
    node(index).b = value;
    finish_scalar(index);
    return {};
}

std::expected<void, Error> Parser::parse_number() {
    const char* start = p_;
    const auto index = push(Type::Unsigned, p_);
    const bool negative = *p_ == '-';
    if (negative) ++p_;
    if (p_ == end_) return fail(kEofValue, end_);
    std::uint64_t magnitude = 0;
    bool overflow = false;
    if (*p_ == '0') {
        ++p_;
        if (p_ < end_ && is_digit(*p_)) return fail_at_byte("invalid number", p_);
    } else if (is_digit(*p_)) {
        while (p_ < end_ && is_digit(*p_)) {
            const auto digit = static_cast<std::uint64_t>(*p_ - '0');
            if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) overflow = true;
            magnitude = magnitude * 10 + digit;
            ++p_;
        }
    } else {
        return fail_at_byte("invalid number", p_);
    }
    bool is_float = false;
    if (p_ < end_ && *p_ == '.') {
        ++p_;
        if (p_ == end_) return fail(kEofValue, end_);
        if (!is_digit(*p_)) return fail_at_byte("invalid number", p_);
        while (p_ < end_ && is_digit(*p_)) ++p_;
        is_float = true;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
        ++p_;
        if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
        if (p_ == end_) return fail(kEofValue, end_);
        if (!is_digit(*p_)) return fail_at_byte("invalid number", p_);
        while (p_ < end_ && is_digit(*p_)) ++p_;
        is_float = true;
    }
    auto& n = node(index);
    if (!is_float && !overflow) {
        if (!negative) {
            n.type = Type::Unsigned;
            n.u = magnitude;
        } else if (magnitude == 0) {
            n.type = Type::Double;
            n.d = -0.0;
        } else if (magnitude <= std::uint64_t{1} << 63) {
            n.type = Type::Signed;
            n.i = static_cast<std::int64_t>(0 - magnitude);
        } else {
            n.type = Type::Double;
            n.d = -static_cast<double>(magnitude);
        }
    } else {
        double value = 0;
        auto [ptr, ec] = std::from_chars(start, p_, value);
        if (ec == std::errc::result_out_of_range) {
            // Overflow is an error; underflow reads as a signed zero.
            if (too_large(start, p_)) return fail("number out of range", p_);
            value = negative ? -0.0 : 0.0;
        } else if (ec != std::errc{} || ptr != p_) {
            return fail("invalid number", p_);
        }
        n.type = Type::Double;
        n.d = value;
    }
    finish_scalar(index);
    return {};
}

std::expected<std::uint32_t, Error> Parser::parse_hex4(const char* at) {
    if (end_ - at >= 4) {
        // Four digits at once; any fault is then found again, digit by digit.
        const int a = hex_value(at[0]), b = hex_value(at[1]), c = hex_value(at[2]), d = hex_value(at[3]);
        if ((a | b | c | d) >= 0) return static_cast<std::uint32_t>(a << 12 | b << 8 | c << 4 | d);
    }
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        if (at + i >= end_) return fail(kEofString, end_);
        const int h = hex_value(at[i]);
        if (h < 0) return fail_at_byte("invalid escape", at + i);
        value = value * 16 + static_cast<std::uint32_t>(h);
    }
    return value;
}

namespace {

// Gives the first quote, backslash or control byte at or after `p`, or `end`. With
// Copy, the bytes passed over are also written at `out`, which advances with them;
// whole 16-byte blocks are stored, so `out` needs 16 bytes of room while 16 remain to
// read. Works on locals only: the callers keep their pointers in registers.
template <bool Copy, bool CheckUtf8>
[[gnu::always_inline]] inline const char* scan_run(const char* p, const char* const end, char*& out,
                                                           bool& non_ascii) {
    char* o = out;
    bool high = false;
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i control_max = _mm_set1_epi8(0x1F);
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if constexpr (Copy) _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v);
        const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(v, control_max), control_max);
        const __m128i special =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)), control);
        const int mask = _mm_movemask_epi8(special);
        if (mask != 0) {
            const int at = __builtin_ctz(static_cast<unsigned>(mask));
            if constexpr (CheckUtf8) high |= (_mm_movemask_epi8(v) & ((1 << at) - 1)) != 0;
            p += at;
            if constexpr (Copy) o += at;
            out = o;
            non_ascii |= high;
            return p;
        }
        if constexpr (CheckUtf8) high |= _mm_movemask_epi8(v) != 0;
        p += 16;
        if constexpr (Copy) o += 16;
    }
#endif
    while (p < end) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\' || c < 0x20) break;
        if constexpr (CheckUtf8) high |= c >= 0x80;
        if constexpr (Copy) *o++ = *p;
        ++p;
    }
    out = o;
    non_ascii |= high;
    return p;
}

#if defined(__SSE2__)
// Bit i is set when p[i] is a quote, a backslash or a control byte; reads 64 bytes.
[[gnu::always_inline]] inline std::uint64_t specials64(const char* p) {
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i control_max = _mm_set1_epi8(0x1F);
    std::uint64_t mask = 0;
    for (int i = 0; i < 4; ++i) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(v, control_max), control_max);
        const __m128i special =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)), control);
        mask |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(special))) << (16 * i);
    }
    return mask;
}

// Copies `length` bytes in 16-byte blocks, at least 32: up to 31 bytes more are read
// and written. Runs between escapes are mostly short, so the first two blocks go
// without a loop whose length the processor would have to guess.
[[gnu::always_inline]] inline void copy_blocks(char* out, const char* in, std::size_t length) {
    auto block = [&](std::size_t i) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)));
    };
    block(0);
    block(16);
    if (length > 32) [[unlikely]]
        for (std::size_t i = 32; i < length; i += 16) block(i);
}
#endif

// Finds the next quote, backslash or control byte after an escape in a string already
// known to be valid UTF-8, copying the bytes passed over (Copy) like scan_run. The
// mask of the last 64-byte window is kept, so escapes close together need no new
// scan and the loop's branches stay predictable. Blocks are only read while 128 bytes
// remain after the window's start, so reads stay in the text and writes within the
// room scan_run needs.
template <bool Copy>
class RunScanner {
public:
    [[gnu::always_inline]] const char* next(const char* p, const char* const end, char*& out) {
#if defined(__SSE2__)
        if (window_ != nullptr) {
            const auto passed = static_cast<std::size_t>(p - window_);
            if (passed < 64) {
                if (const std::uint64_t rest = mask_ & (~std::uint64_t{0} << passed)) {
                    const char* at = window_ + __builtin_ctzll(rest);
                    if constexpr (Copy) {
                        copy_blocks(out, p, static_cast<std::size_t>(at - p));
                        out += at - p;
                    }
                    return at;
                }
            }
        }
        for (;;) {
            if (end - p < 128) break;
            window_ = p;
            mask_ = specials64(p);
            if (mask_ != 0) {
                const auto at = static_cast<std::size_t>(__builtin_ctzll(mask_));
                if constexpr (Copy) {
                    copy_blocks(out, p, at);
                    out += at;
                }
                return p + at;
            }
            if constexpr (Copy) {
                copy_blocks(out, p, 64);
                out += 64;
            }
            p += 64;
        }
        window_ = nullptr;
#endif
        bool unused = false;
        return scan_run<Copy, false>(p, end, out, unused);
    }

private:
    const char* window_ = nullptr;
    std::uint64_t mask_ = 0;
};

}  // namespace

namespace {
// What each one-character escape stands for; 0 for every other byte.
constexpr auto kSimpleEscapes = [] {
    std::array<char, 256> t{};
    t['"'] = '"';
    t['\\'] = '\\';
    t['/'] = '/';
    t['b'] = '\b';
    t['f'] = '\f';
    t['n'] = '\n';
    t['r'] = '\r';
    t['t'] = '\t';
    return t;
}();
}  // namespace

template <bool CheckUtf8, bool Keep>
std::expected<void, Error> Parser::parse_string() {
    const auto index = push(Type::String, p_);
    // The reader's position lives in a local until the string ends.
    const char* p = p_ + 1;
    const char* const end = end_;
    const char* const run = p;
    // Bytes >= 0x80 pass the scan and are checked as UTF-8 in bulk, before the string
    // is accepted and before any later fault in it is reported.
    // The scan stops only at ASCII bytes, which never split a valid sequence, so each
    // stretch is checked once.
    bool non_ascii = false;
    const char* checked = p;
    auto check_utf8 = [&]() -> std::expected<void, Error> {
        if (!CheckUtf8 || !non_ascii) return {};
        if (const char* bad = text::first_invalid_utf8(checked, p)) return fail_at_byte(kInvalidCodePoint, bad);
        checked = p;
        non_ascii = false;
        return {};
    };

    // Most strings hold no escape and stay a view of the text.
    char* unused = nullptr;
    p = scan_run<false, CheckUtf8>(p, end, unused, non_ascii);
    if (auto r = check_utf8(); !r) return r;
    if (p == end) return fail(kEofString, end);
    if (*p == '"') {
        auto& n = node(index);
        n.decoded = false;
        n.s.offset = offset(run);
        n.s.length = static_cast<std::uint32_t>(p - run);
        p_ = p + 1;
        finish_scalar(index);
        return {};
    }
    if (static_cast<unsigned char>(*p) < 0x20)
        return fail_at_byte("control character (\\u0000-\\u001F) found while parsing a string", p);

    // A backslash: the string is decoded into the document's buffer. An escape is never
    // shorter than what it decodes to, so the rest of the text bounds the room needed
    // (the block stores of scan_run included).
    // A string that is not kept is only checked: nothing is written.
    std::string& buffer = doc_.decoded_;
    const std::size_t decoded_start = decoded_used_;
    char* out_begin = nullptr;
    char* out = nullptr;
    if constexpr (Keep) {
        const std::size_t prefix = static_cast<std::size_t>(p - run);
        const std::size_t room = decoded_start + prefix + static_cast<std::size_t>(end - p);
        if (buffer.size() < room) buffer.resize(room);
        out_begin = buffer.data();
        out = out_begin + decoded_start;
        std::memcpy(out, run, prefix);
        out += prefix;
    }
    RunScanner<Keep> runs;
    for (;;) {
        // p is at a backslash.
        ++p;
        if (p == end) return fail(kEofString, end);
        // The one-character escapes come from a table: a switch over them costs a
        // mispredicted jump on most escapes of ordinary text.
        if (const char simple = kSimpleEscapes[static_cast<unsigned char>(*p)]) {
            if constexpr (Keep) *out++ = simple;
        } else if (*p == 'u') {
            auto cp = parse_hex4(p + 1);
            if (!cp) return std::unexpected(cp.error());
            p += 4;
            std::uint32_t code = *cp;
            if (code >= 0xD800 && code <= 0xDBFF) {
                const bool backslash_next = p + 1 < end && p[1] == '\\';
                const bool u_next = p + 2 < end && p[2] == 'u';
                if (!backslash_next || !u_next) {
                    if ((p + 1 >= end) || (backslash_next && p + 2 >= end)) return fail(kEofString, end);
                    return fail_at_byte("lone leading surrogate in hex escape", p);
                }
                auto low = parse_hex4(p + 3);
                if (!low) return std::unexpected(low.error());
                if (*low < 0xDC00 || *low > 0xDFFF) return fail_at_byte("lone leading surrogate in hex escape", p + 6);
                p += 6;
                code = 0x10000 + ((code - 0xD800) << 10) + (*low - 0xDC00);
            } else if (code >= 0xDC00 && code <= 0xDFFF) {
                return fail_at_byte(kInvalidCodePoint, p);
            }
            if constexpr (Keep) out = write_utf8(out, code);
        } else {
            return fail_at_byte("invalid escape", p);
        }
        ++p;
        if constexpr (CheckUtf8) {
            p = scan_run<Keep, true>(p, end, out, non_ascii);
            if (auto r = check_utf8(); !r) return r;
        } else {
            p = runs.next(p, end, out);
        }
        if (p == end) return fail(kEofString, end);
        if (*p == '"') {
            if constexpr (Keep) decoded_used_ = static_cast<std::size_t>(out - out_begin);
            auto& n = node(index);
            n.decoded = true;
            n.s.offset = static_cast<std::uint32_t>(decoded_start);
            n.s.length = static_cast<std::uint32_t>(decoded_used_ - decoded_start);
            p_ = p + 1;
            finish_scalar(index);
            return {};
        }
        if (static_cast<unsigned char>(*p) < 0x20)
            return fail_at_byte("control character (\\u0000-\\u001F) found while parsing a string", p);
    }
}

std::expected<ValueRef, Error> Document::parse(std::string_view text) {
    text_ = text;
    node_count_ = 0;
    unknown_members_ = false;
    if (text.size() >= std::numeric_limits<std::uint32_t>::max())
        return std::unexpected(Error("JSON text too large"));
    return Parser(*this, text).run();
}

std::expected<ValueRef, Error> Document::parse_shallow(std::string_view text) {
    text_ = text;
    node_count_ = 0;
    unknown_members_ = false;
    if (text.size() >= std::numeric_limits<std::uint32_t>::max())
        return std::unexpected(Error("JSON text too large"));
    return Parser(*this, text, false, 1).run();
}

std::expected<ValueRef, Error> Document::parse_prefix(std::string_view text) {
    text_ = text;
    node_count_ = 0;
    unknown_members_ = false;
    if (text.size() >= std::numeric_limits<std::uint32_t>::max())
        return std::unexpected(Error("JSON text too large"));
    return Parser(*this, text, true).run();
}

std::optional<Error> Document::trailing_error() const {
    if (node_count_ == 0) return std::nullopt;
    for (std::size_t at = nodes_[0].end; at < text_.size(); ++at)
        if (!is_ws(text_[at])) return Error("trailing characters", position_at(at + 1));
    return std::nullopt;
}

std::vector<Document::PartialMember> Document::complete_root_members() const {
    std::vector<PartialMember> out;
    if (node_count_ == 0 || nodes_[0].type != Type::Object) return out;
    // Finished values have `next` set; an unfinished one still holds 0.
    auto complete = [&](std::uint32_t i) { return i < node_count_ && nodes_[i].next != 0; };
    std::uint32_t i = 1;
    while (complete(i)) {
        const std::uint32_t value = i + 1;
        const bool done = complete(value);
        out.push_back(PartialMember{string_at(i), ValueRef(this, i), ValueRef(this, value), done});
        if (!done) break;
        i = nodes_[value].next;
    }
    return out;
}

std::expected<ValueRef, Error> parse(Document& doc, std::string_view text) { return doc.parse(text); }

}  // namespace json
