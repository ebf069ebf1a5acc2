#pragma once

#include <cstdint>

// Numbers as every stored block the program carries holds them: least significant byte first.
// Byte by byte, so neither the address's alignment nor the machine's byte order matters.
constexpr std::uint16_t LoadLittleEndian16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

constexpr std::uint32_t LoadLittleEndian32(const std::uint8_t* p)
{
    return std::uint32_t{LoadLittleEndian16(p)} | (std::uint32_t{LoadLittleEndian16(p + 2)} << 16);
}
