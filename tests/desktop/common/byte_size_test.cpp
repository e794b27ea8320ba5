/*
 * Checks the unit and the single decimal that format_byte_size gives on both sides of the unit
 * limits.
 */
#include <gtest/gtest.h>

#include "desktop/common/byte_size.hpp"

namespace desktop {
namespace {

TEST(FormatByteSize, UnitBoundaries) {
    // The unit is chosen before rounding: 1048575 bytes are 1023.999 KB, shown as 1024.0 KB and
    // not 1.0 MB. TB is the largest unit, so 2^50 stays 1024.0 TB.
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0 B"},          {512, "512 B"},           {1023, "1023 B"},          {1024, "1.0 KB"},
        {1536, "1.5 KB"},    {1048575, "1024.0 KB"},   {1048576, "1.0 MB"},       {1ull << 30, "1.0 GB"},
        {1ull << 40, "1.0 TB"}, {1ull << 50, "1024.0 TB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(format_byte_size(bytes), text) << bytes;
}

}  // namespace
}  // namespace desktop
