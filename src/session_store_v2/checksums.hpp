#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

}  // namespace session_store_v2
