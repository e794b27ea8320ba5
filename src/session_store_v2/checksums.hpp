#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/digest.hpp"

namespace session_store_v2 {

// 64 "0" characters: the chain hash of an empty store.
inline constexpr std::string_view kZeroChainHash = "0000000000000000000000000000000000000000000000000000000000000000";
// The checksum text of an empty store.
inline constexpr std::string_view kZeroCrc = "00000000";

// CRC-32C (Castagnoli) of `bytes`; the processor's instruction where it has one.
std::uint32_t crc32c(std::string_view bytes);
// The same through Boost.CRC's table alone (the portable path, and the reference).
std::uint32_t crc32c_table(std::string_view bytes);
// The checksum as stored in index lines: exactly 8 upper-case hexadecimal digits.
std::string crc32c_hex(std::string_view bytes);

// SHA-256 of `bytes` as 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view bytes);

// SHA-256 of the bytes of `previous` followed by those of `value`, as 64 lower-case
// hexadecimal digits. Never fails.
std::string chain_hash(std::string_view previous, std::string_view value);

// SHA-256 digests one after another through one context, without the per-digest
// set-up of sha256_hex (the algorithm is fetched once). Not shared between threads.
class Sha256Hasher {
public:
    // The same text as sha256_hex(bytes), written over `out`.
    void hex(std::string_view bytes, std::string& out);
    // The same text as chain_hash(previous, value), written over `out`.
    void chain(std::string_view previous, std::string_view value, std::string& out);

private:
    platform::Sha256 sha_;
};

// The eight upper-case hexadecimal digits of a checksum, as crc32c_hex writes them.
void crc32c_hex_digits(std::uint32_t crc, char (&out)[8]);

}  // namespace session_store_v2
