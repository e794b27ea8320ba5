#include "session_store_v2/checksums.hpp"

#include <array>
#include <cstdlib>

#include <boost/crc.hpp>
#include <fmt/format.h>
#include <openssl/evp.h>

namespace session_store_v2 {

namespace {

using Crc32c = boost::crc_optimal<32, 0x1EDC6F41, 0xFFFFFFFF, 0xFFFFFFFF, true, true>;

std::string to_lower_hex(const unsigned char* bytes, std::size_t size) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out(size * 2, '0');
    for (std::size_t i = 0; i < size; ++i) {
        out[2 * i] = digits[bytes[i] >> 4];
        out[2 * i + 1] = digits[bytes[i] & 0x0F];
    }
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
    Crc32c crc;
    crc.process_bytes(bytes.data(), bytes.size());
    return crc.checksum();
}

std::string crc32c_hex(std::string_view bytes) { return fmt::format("{:08X}", crc32c(bytes)); }

std::string sha256_hex(std::string_view bytes) { return sha256_of({bytes}); }

std::string chain_hash(std::string_view previous, std::string_view value) { return sha256_of({previous, value}); }

}  // namespace session_store_v2
