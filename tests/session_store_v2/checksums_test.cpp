/*
 * Pins the checksum helpers to known values and to each other. CRC-32C is checked as hex text and
 * as a number, SHA-256 as hex text, and the chain hash as a SHA-256 over two joined strings. A
 * pseudo-random byte string then feeds both CRC routines, so the fast one is held to the
 * table-driven one.
 */
#include <gtest/gtest.h>

#include "session_store_v2/checksums.hpp"

namespace session_store_v2 {
namespace {

TEST(Checksums, Crc32cIsCastagnoliAsEightUpperCaseDigits) {
    struct Case {
        const char* bytes;
        const char* hex;
    } cases[] = {
        {"123456789", "E3069283"},  // the standard check value
        {"", "00000000"},
        {"x181", "00B1DD19"},  // zero-padded on the left
    };
    for (const auto& c : cases) EXPECT_EQ(crc32c_hex(c.bytes), c.hex) << c.bytes;
}

TEST(Checksums, Sha256IsLowerCaseHex) {
    EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Checksums, ChainHashDigestsPreviousThenValueWithoutSeparator) {
    const std::string h = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    EXPECT_EQ(chain_hash(kZeroChainHash, h), "4a34d8903725e463cc50188166be96a3dbe0fbcadb50ad26370d14eac39deab6");
    // With no separator the split point leaves no trace: "ab" + "c" digests the same bytes as
    // "abc".
    EXPECT_EQ(chain_hash("ab", "c"), sha256_hex("abc"));
}

}  // namespace
}  // namespace session_store_v2

namespace session_store_v2 {
namespace {

TEST(Checksums, FastCrcAgreesWithTheTableAtEveryLengthAndAlignment) {
    std::string bytes;
    std::uint64_t state = 12345;
    for (int i = 0; i < 300; ++i) {
        // A fixed seed makes a failure repeatable. The top byte is taken because the low bits of
        // such a generator repeat quickly.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        bytes.push_back(static_cast<char>(state >> 56));
    }
    // Nine starts cover each offset within an 8-byte word and one beyond. Lengths rise by 7, so 0,
    // 7, 14, 21 and so on leave each remainder modulo 8.
    for (std::size_t start = 0; start < 9; ++start)
        for (std::size_t length = 0; start + length <= bytes.size(); length += 7)
            ASSERT_EQ(crc32c(std::string_view(bytes).substr(start, length)),
                      crc32c_table(std::string_view(bytes).substr(start, length)))
                << start << "+" << length;
    EXPECT_EQ(crc32c_table("123456789"), 0xE3069283u);
}

}  // namespace
}  // namespace session_store_v2
