#pragma once

#include <cstdint>
#include <cstring>

// Loading and storing one pixel of 1, 2, 3 or 4 bytes, little-endian, at any address. Every
// per-depth pixel access of the drawing code goes through here.
template <int Bytes> struct TPixelIo;

template <> struct TPixelIo<1> {
    static std::uint32_t Load(const std::uint8_t* p) { return *p; }
    static void Store(std::uint8_t* p, std::uint32_t v) { *p = static_cast<std::uint8_t>(v); }
};
template <> struct TPixelIo<2> {
    static std::uint32_t Load(const std::uint8_t* p)
    {
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    static void Store(std::uint8_t* p, std::uint32_t v)
    {
        const auto w = static_cast<std::uint16_t>(v);
        std::memcpy(p, &w, 2);
    }
};
template <> struct TPixelIo<3> {
    static std::uint32_t Load(const std::uint8_t* p)
    {
        return p[0] | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16);
    }
    static void Store(std::uint8_t* p, std::uint32_t v)
    {
        p[0] = static_cast<std::uint8_t>(v);
        p[1] = static_cast<std::uint8_t>(v >> 8);
        p[2] = static_cast<std::uint8_t>(v >> 16);
    }
};
template <> struct TPixelIo<4> {
    static std::uint32_t Load(const std::uint8_t* p)
    {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    static void Store(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }
};

// Calls f with the TPixelIo of a depth given at run time (1 to 4 bytes per pixel; any other
// value is taken as 4).
template <typename F> decltype(auto) WithPixelIo(int bytesPerPixel, F&& f)
{
    switch (bytesPerPixel) {
    case 1:
        return f(TPixelIo<1>{});
    case 2:
        return f(TPixelIo<2>{});
    case 3:
        return f(TPixelIo<3>{});
    default:
        return f(TPixelIo<4>{});
    }
}
