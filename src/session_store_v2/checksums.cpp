/*
 * Produces the CRC-32C and SHA-256 values of the store and their fixed-width hexadecimal texts.
 * CRC calls go to the processor's instruction or to the table, chosen at run time, and both must
 * agree because checksums are stored on disk. The free SHA-256 functions go through one-shot
 * digests, while the hasher class reuses its own context; both end in the same lower-case writer.
 */
#include "session_store_v2/checksums.hpp"

#include <array>
#include <cstdlib>
#include <cstring>

#include <boost/crc.hpp>
#include <fmt/format.h>

#include "platform/digest.hpp"

namespace session_store_v2 {

namespace {

using Crc32c = boost::crc_optimal<32, 0x1EDC6F41, 0xFFFFFFFF, 0xFFFFFFFF, true, true>;

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The target attribute and the builtins below need one of these compilers on x86-64; elsewhere
// just the table path is built.
#define KIVO_CRC32C_HARDWARE 1
// The SSE4.2 instruction computes the same Castagnoli CRC about thirty times faster
// than the table; it dominates opening a large store otherwise.
__attribute__((target("sse4.2"))) std::uint32_t crc32c_sse42(std::string_view bytes) {
    // Starting from all ones and inverting at the end matches the initial and final XOR values of
    // Crc32c above.
    std::uint64_t crc = 0xFFFFFFFF;
    const char* p = bytes.data();
    std::size_t n = bytes.size();
    // Whole 8-byte words go first, then the remaining 0 to 7 bytes singly: 20 bytes take two words
    // and four single steps.
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t word;
        // The text may start at any address, so the word is copied instead of read through a cast
        // pointer.
        std::memcpy(&word, p, 8);
        crc = __builtin_ia32_crc32di(crc, word);
    }
    auto crc32 = static_cast<std::uint32_t>(crc);
    for (; n > 0; ++p, --n) crc32 = __builtin_ia32_crc32qi(crc32, static_cast<unsigned char>(*p));
    return crc32 ^ 0xFFFFFFFF;
}

bool has_sse42() {
    // The processor is asked once; later calls reuse the answer.
    static const bool supported = __builtin_cpu_supports("sse4.2");
    return supported;
}
#endif

// Replaces whatever `out` held with two digits per byte, high half first: 0x3F becomes "3f".
void write_lower_hex(const unsigned char* bytes, std::size_t size, std::string& out) {
    static constexpr char digits[] = "0123456789abcdef";
    out.resize(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        out[2 * i] = digits[bytes[i] >> 4];
        out[2 * i + 1] = digits[bytes[i] & 0x0F];
    }
}

std::string to_lower_hex(const unsigned char* bytes, std::size_t size) {
    std::string out;
    write_lower_hex(bytes, size, out);
    return out;
}

std::string sha256_of(std::initializer_list<std::string_view> pieces) {
    const platform::Sha256Digest digest = platform::sha256(pieces);
    return to_lower_hex(digest.data(), digest.size());
}

}  // namespace

std::uint32_t crc32c(std::string_view bytes) {
#ifdef KIVO_CRC32C_HARDWARE
    if (has_sse42()) return crc32c_sse42(bytes);
#endif
    return crc32c_table(bytes);
}

std::uint32_t crc32c_table(std::string_view bytes) {
    Crc32c crc;
    crc.process_bytes(bytes.data(), bytes.size());
    return crc.checksum();
}

std::string crc32c_hex(std::string_view bytes) { return fmt::format("{:08X}", crc32c(bytes)); }

std::string sha256_hex(std::string_view bytes) { return sha256_of({bytes}); }

std::string chain_hash(std::string_view previous, std::string_view value) { return sha256_of({previous, value}); }

void crc32c_hex_digits(std::uint32_t crc, char (&out)[8]) {
    static constexpr char digits[] = "0123456789ABCDEF";
    // Filled from the right, since the lowest four bits are the last digit: 0x1A gives "0000001A".
    // No terminating zero is written.
    for (int i = 7; i >= 0; --i, crc >>= 4) out[i] = digits[crc & 0x0F];
}

void Sha256Hasher::hex(std::string_view bytes, std::string& out) {
    const platform::Sha256Digest digest = sha_.digest({bytes});
    write_lower_hex(digest.data(), digest.size(), out);
}

void Sha256Hasher::chain(std::string_view previous, std::string_view value, std::string& out) {
    const platform::Sha256Digest digest = sha_.digest({previous, value});
    write_lower_hex(digest.data(), digest.size(), out);
}

}  // namespace session_store_v2
