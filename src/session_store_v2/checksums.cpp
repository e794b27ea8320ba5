#include "session_store_v2/checksums.hpp"

#include <array>
#include <cstdlib>
#include <cstring>

#include <boost/crc.hpp>
#include <fmt/format.h>
#include <openssl/evp.h>

namespace session_store_v2 {

namespace {

using Crc32c = boost::crc_optimal<32, 0x1EDC6F41, 0xFFFFFFFF, 0xFFFFFFFF, true, true>;

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KIVO_CRC32C_HARDWARE 1
// The SSE4.2 instruction computes the same Castagnoli CRC about thirty times faster
// than the table; it dominates opening a large store otherwise.
__attribute__((target("sse4.2"))) std::uint32_t crc32c_sse42(std::string_view bytes) {
    std::uint64_t crc = 0xFFFFFFFF;
    const char* p = bytes.data();
    std::size_t n = bytes.size();
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        crc = __builtin_ia32_crc32di(crc, word);
    }
    auto crc32 = static_cast<std::uint32_t>(crc);
    for (; n > 0; ++p, --n) crc32 = __builtin_ia32_crc32qi(crc32, static_cast<unsigned char>(*p));
    return crc32 ^ 0xFFFFFFFF;
}

bool has_sse42() {
    static const bool supported = __builtin_cpu_supports("sse4.2");
    return supported;
}
#endif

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

// One SHA-256 over several pieces. EVP only fails on allocation or a broken provider,
// which leaves nothing sensible to return.
std::string sha256_of(std::initializer_list<std::string_view> pieces) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    bool ok = ctx != nullptr && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1;
    for (auto piece : pieces)
        ok = ok && EVP_DigestUpdate(ctx, piece.data(), piece.size()) == 1;
    ok = ok && EVP_DigestFinal_ex(ctx, digest.data(), &length) == 1;
    EVP_MD_CTX_free(ctx);
    if (!ok) std::abort();
    return to_lower_hex(digest.data(), length);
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
    for (int i = 7; i >= 0; --i, crc >>= 4) out[i] = digits[crc & 0x0F];
}

Sha256Hasher::Sha256Hasher() : ctx_(EVP_MD_CTX_new()), md_(EVP_MD_fetch(nullptr, "SHA256", nullptr)) {
    if (ctx_ == nullptr || md_ == nullptr) std::abort();
}

Sha256Hasher::~Sha256Hasher() {
    EVP_MD_free(md_);
    EVP_MD_CTX_free(ctx_);
}

void Sha256Hasher::hex(std::string_view bytes, std::string& out) { digest_hex(bytes, {}, out); }

void Sha256Hasher::chain(std::string_view previous, std::string_view value, std::string& out) {
    digest_hex(previous, value, out);
}

void Sha256Hasher::digest_hex(std::string_view a, std::string_view b, std::string& out) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    const bool ok = EVP_DigestInit_ex(ctx_, md_, nullptr) == 1 && EVP_DigestUpdate(ctx_, a.data(), a.size()) == 1 &&
                    EVP_DigestUpdate(ctx_, b.data(), b.size()) == 1 &&
                    EVP_DigestFinal_ex(ctx_, digest.data(), &length) == 1;
    if (!ok) std::abort();
    write_lower_hex(digest.data(), length, out);
}

}  // namespace session_store_v2
