/*
 * Reads 16- and 32-bit values from inside one byte array.
 */
#include "core/LittleEndian.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(LittleEndian, LeastSignificantByteFirstAtAnyAddress)
{
    // Offsets 1 and 2 cannot both be multiples of four.
    const std::uint8_t bytes[] = {0x00, 0x78, 0x56, 0x34, 0x12, 0xFF};
    EXPECT_EQ(LoadLittleEndian16(bytes + 1), 0x5678);
    EXPECT_EQ(LoadLittleEndian32(bytes + 1), 0x12345678u);
    EXPECT_EQ(LoadLittleEndian32(bytes + 2), 0xFF123456u);
}

} // namespace
