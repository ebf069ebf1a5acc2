#include "tools/assets/ArtMath.h"
#include "tools/assets/AssetMaker.h"

#include "media/BlockWriter.h"

#include <array>
#include <string_view>

using art::Clamp;
using art::LoopNoise;
using art::Mix;
using art::Random;
using art::Rgb;
using art::Shift;
using art::Wrap;

namespace {
// A 24-bit picture being painted; Transparent marks where the layers behind show through.
class TCanvas {
public:
    TCanvas(int width, int height)
        : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height)
    {
    }

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Opaque colours keep a channel of at least 8, so that even a 16-bit surface never turns
    // them into the black colour key.
    void Set(int x, int y, Rgb c)
    {
        if (y < 0 || y >= height_)
            return;
        c = {Clamp(c.R, 0, 255), Clamp(c.G, 0, 255), Clamp(c.B, 0, 255)};
        if (c.R < 8 && c.G < 8 && c.B < 8)
            c = {8, 8, 8};
        At(x, y) = {true, c};
    }
    void Clear(int x, int y)
    {
        if (y >= 0 && y < height_)
            At(x, y) = {};
    }
    bool Opaque(int x, int y) const { return y >= 0 && y < height_ && pixels_[Index(x, y)].Opaque; }
    Rgb Get(int x, int y) const { return pixels_[Index(x, y)].Color; }

    std::vector<std::uint8_t> Block() const
    {
        TPictureData data{width_, height_, 24, {}, {}};
        data.Rows.reserve(pixels_.size() * 3);
        for (const Pixel& p : pixels_) {
            const Rgb c = p.Opaque ? p.Color : Rgb{};
            data.Rows.push_back(static_cast<std::uint8_t>(c.B));
            data.Rows.push_back(static_cast<std::uint8_t>(c.G));
            data.Rows.push_back(static_cast<std::uint8_t>(c.R));
        }
        return WritePictureBlock(data);
    }

private:
    struct Pixel {
        bool Opaque = false;
        Rgb Color;
    };
    // x wraps around: every strip repeats edge to edge, so whatever crosses one edge re-enters
    // at the other and the join has no seam.
    std::size_t Index(int x, int y) const
    {
        return static_cast<std::size_t>(y) * width_ + static_cast<std::size_t>(Wrap(x, width_));
    }
    Pixel& At(int x, int y) { return pixels_[Index(x, y)]; }

    int width_, height_;
    std::vector<Pixel> pixels_;
};

// Small brightness jitter so that flat areas do not look printed.
int Grain(std::uint32_t seed, int x, int y, int amount)
{
    return Random(2 * amount + 1, seed, static_cast<std::uint32_t>(x),
                  static_cast<std::uint32_t>(y)) -
           amount;
}

// Periodic distance along a strip of the given width.
int LoopDistance(int a, int b, int period)
{
    const int d = Wrap(a - b, period);
    return std::min(d, period - d);
}

// Signed offset of a from b along the loop, in -period/2 .. period/2.
int LoopOffset(int a, int b, int period)
{
    int d = Wrap(a - b, period);
    return d > period / 2 ? d - period : d;
}

void Disc(TCanvas& c, int cx, int cy, int rx, int ry, auto colour)
{
    for (int dy = -ry; dy <= ry; ++dy)
        for (int dx = -rx; dx <= rx; ++dx)
            if (dx * dx * ry * ry + dy * dy * rx * rx <= rx * rx * ry * ry)
                c.Set(cx + dx, cy + dy, colour(dx, dy));
}
} // namespace

std::vector<std::uint8_t> MakeHimmel()
{
    // Deep blue overhead, through the game's sky colour, to a pale haze at the horizon.
    const Rgb top{24, 48, 118}, middle{87, 111, 160}, bottom{198, 214, 234};
    TCanvas c(1, 255);
    for (int y = 0; y < 255; ++y)
        c.Set(0, y, y < 160 ? Mix(top, middle, y, 160) : Mix(middle, bottom, y - 160, 94));
    return c.Block();
}

std::vector<std::uint8_t> MakeSchuss()
{
    TCanvas c(1, 1);
    c.Set(0, 0, {251, 237, 6});
    return c.Block();
}

std::vector<std::uint8_t> MakeFokker()
{
    // A red triplane of 1917/18 seen from its left side, nose and propeller to the right.
    // Entry 0 is the colour key; the rest of the table is a plain colour cube and grey ramp.
    constexpr std::string_view rows[16] = {
        "................", //
        "................", //
        "..............p.", //
        "......LLLLLL..p.", //
        "......rrrrrr..p.", //
        ".w....k..k....p.", //
        "wwb..hkLLLLLLgp.", //
        "wbbw.hRrrrrrrggp", //
        "wwwLRRRRRRRRRggP", //
        ".RRRRRRRRRRRRggp", //
        "..k.rrrrrrrrrgp.", //
        "......LLLLLL..p.", //
        "......rrrkrr..p.", //
        ".........t....p.", //
        "........tGt.....", //
        ".........t......", //
    };
    struct Ink {
        char Code;
        TRGBQuad Colour;
    };
    const std::array<Ink, 12> inks = {{
        {'.', {164, 88, 84, 0}},   // the colour key
        {'R', {30, 34, 200, 0}},   // red
        {'r', {22, 20, 134, 0}},   // shaded red
        {'L', {70, 90, 238, 0}},   // lit red
        {'w', {222, 232, 236, 0}}, // white rudder
        {'b', {34, 28, 28, 0}},    // black cross
        {'h', {40, 64, 104, 0}},   // leather helmet
        {'k', {40, 46, 58, 0}},    // struts and tail skid
        {'g', {120, 118, 112, 0}}, // cowling
        {'p', {182, 190, 196, 0}}, // propeller disc
        {'P', {50, 92, 140, 0}},   // propeller hub
        {'t', {38, 38, 42, 0}},    // tyre
    }};
    std::vector<TRGBQuad> palette(256);
    for (std::size_t i = 0; i < inks.size(); ++i)
        palette[i] = inks[i].Colour;
    palette[inks.size()] = {96, 96, 100, 0}; // 'G', the wheel hub
    for (int i = 0; i < 216; ++i) {
        const auto level = [](int v) { return static_cast<std::uint8_t>(v * 51); };
        palette[static_cast<std::size_t>(16 + i)] = {level(i % 6), level(i / 6 % 6), level(i / 36),
                                                     0};
    }
    for (int i = 0; i < 24; ++i) {
        const auto v = static_cast<std::uint8_t>(8 + i * 10);
        palette[static_cast<std::size_t>(232 + i)] = {v, v, v, 0};
    }
    TPictureData data{16, 16, 8, palette, {}};
    for (std::string_view row : rows)
        for (char ch : row) {
            std::uint8_t index = static_cast<std::uint8_t>(inks.size());
            for (std::size_t i = 0; i < inks.size(); ++i)
                if (inks[i].Code == ch)
                    index = static_cast<std::uint8_t>(i);
            data.Rows.push_back(index);
        }
    return WritePictureBlock(data);
}

namespace {
// One range of peaks across a strip: each peak a steep-sided cone, the skyline their upper
// envelope, roughened by noise. Faces towards the light (left) are lighter; the shading
// softens with depth so that the faces melt into the haze at the foot.
struct TRange {
    std::uint32_t Seed;
    int Count, TopMin, TopSpread, SlopeMin, SlopeSpread; // slopes in rows per 16 columns
    int SnowLine;                                        // peaks above this row carry snow
    int Lowest;                                          // the skyline never dips below this row
    Rgb Lit, Shade, Haze;
};

void PaintRange(TCanvas& c, const TRange& r)
{
    const int W = c.Width(), H = c.Height();
    struct Peak {
        int X, Top, LeftSlope, RightSlope;
    };
    std::vector<Peak> peaks;
    for (int i = 0; i < r.Count; ++i)
        peaks.push_back({i * W / r.Count + Random(W / r.Count, r.Seed, 1, i),
                         r.TopMin + Random(r.TopSpread, r.Seed, 2, i),
                         r.SlopeMin + Random(r.SlopeSpread, r.Seed, 3, i),
                         r.SlopeMin + Random(r.SlopeSpread, r.Seed, 4, i)});
    std::vector<int> ridge(static_cast<std::size_t>(W)), litSide(static_cast<std::size_t>(W));
    std::vector<int> snow(static_cast<std::size_t>(W));
    for (int x = 0; x < W; ++x) {
        int top = H, owner = 0;
        for (int i = 0; i < r.Count; ++i) {
            const Peak& p = peaks[static_cast<std::size_t>(i)];
            const int off = LoopOffset(x, p.X, W);
            const int y = p.Top + std::abs(off) * (off < 0 ? p.LeftSlope : p.RightSlope) / 16;
            if (y < top) {
                top = y;
                owner = i;
            }
        }
        const Peak& p = peaks[static_cast<std::size_t>(owner)];
        const auto at = static_cast<std::size_t>(x);
        ridge[at] = std::min(r.Lowest, top + (LoopNoise(r.Seed + 10, x, W, W / 3) - 512) * 2 / 512 +
                                           (LoopNoise(r.Seed + 11, x, W, W / 9) - 512) * 4 / 512);
        litSide[at] = LoopOffset(x, p.X, W) < 0 ? 1 : 0;
        snow[at] = p.Top < r.SnowLine ? (r.SnowLine - p.Top) / 2 + 2 +
                                            (LoopNoise(r.Seed + 13, x, W, W / 9) - 512) / 160
                                      : 0;
    }
    for (int x = 0; x < W; ++x) {
        // Share of lit faces around x, 0 .. 9: soft edges where a shaded face meets a lit one.
        int lit = 0;
        for (int d = -4; d <= 4; ++d)
            lit += litSide[static_cast<std::size_t>(Wrap(x + d, W))];
        const int top = ridge[static_cast<std::size_t>(x)];
        for (int y = std::max(top, 0); y < H; ++y) {
            const int depth = y - top;
            const int fade = std::max(0, 50 - depth); // 50 at the skyline, 0 from 50 rows down
            const Rgb face = Mix(r.Shade, r.Lit, lit, 9);
            Rgb col = Mix(Mix(r.Shade, r.Lit, 4, 9), face, fade, 50);
            // Rock ribs run down and away from the peaks.
            const int rib = LoopNoise(r.Seed + 12, x + (lit >= 5 ? depth : -depth) / 2, W, W / 4);
            col = Shift(col, (rib - 512) / 48 * fade / 50);
            if (depth <
                snow[static_cast<std::size_t>(x)] - (depth > 2 ? Grain(r.Seed + 14, x, y, 2) : 0))
                col = Mix(Rgb{168, 178, 214}, Rgb{236, 240, 250}, lit, 9);
            col = Mix(col, r.Haze, Clamp(depth - 10, 0, 80), 160);
            c.Set(x, y, Shift(col, Grain(r.Seed + 15, x, y, 3)));
        }
    }
}
} // namespace

std::vector<std::uint8_t> MakeFarMountains()
{
    // Two hazy blue ranges, the far one high with snow on its peaks, a lower darker one in
    // front of it. Below row 96 the strip is solid, since the middle layer covers it only partly.
    TCanvas c(513, 155);
    PaintRange(c, {3, 13, 10, 56, 12, 14, 46, 88, {118, 126, 168}, {80, 88, 134}, {130, 144, 180}});
    PaintRange(c, {5, 19, 58, 30, 8, 10, 0, 96, {88, 98, 140}, {64, 72, 114}, {112, 126, 166}});
    return c.Block();
}

std::vector<std::uint8_t> MakeMiddleHills()
{
    // Rolling wooded hills in the middle distance, tree crowns along the skyline; solid from
    // row 40 down so that no sky shows beneath them.
    constexpr int W = 640, H = 72;
    constexpr std::uint32_t seed = 7;
    std::array<int, W> ground{};
    for (int x = 0; x < W; ++x)
        ground[static_cast<std::size_t>(x)] =
            10 + LoopNoise(seed, x, W, 5) * 18 / 1023 + LoopNoise(seed + 1, x, W, 20) * 7 / 1023;
    TCanvas c(W, H);
    // Forest or meadow along x; meadows have a few lone trees only.
    auto forest = [&](int x) { return LoopNoise(seed + 2, x, W, 16) > 380; };
    // Woods thin out downhill with a ragged edge.
    auto wooded = [&](int x, int y, int depth) {
        return LoopNoise(seed + 2, x, W, 16) + Random(160, seed + 12, x / 2, y / 2) - depth * 14 >
               420;
    };
    for (int x = 0; x < W; ++x) {
        const int top = ground[static_cast<std::size_t>(x)];
        for (int y = top; y < H; ++y) {
            const int depth = y - top;
            Rgb col;
            if (wooded(x, y, depth)) {
                const int leaf = Random(4, seed + 4, x / 2, y / 2);
                col = Shift(Rgb{46, 82, 66}, leaf * 5 - 6);
            } else {
                // Fields in broad bands, further down towards the valley floor.
                const int band = (y + LoopNoise(seed + 5, x, W, 8) / 100) / 6;
                const int patch = (x + band * 37) / 48;
                const int kind =
                    Random(3, seed + 6, static_cast<std::uint32_t>(Wrap(patch, W / 48 + 1)), band);
                col = kind == 0   ? Rgb{94, 124, 82}
                      : kind == 1 ? Rgb{122, 132, 88}
                                  : Rgb{78, 110, 76};
            }
            col = Mix(col, Rgb{96, 116, 140}, Clamp(40 - depth, 0, 40), 140);
            c.Set(x, y, Shift(col, Grain(seed + 7, x, y, 3)));
        }
    }
    // Crowns of trees on the skyline.
    for (int x = 0; x < W; x += 3) {
        const bool inForest = forest(x);
        if (!inForest && Random(9, seed + 8, x) != 0)
            continue;
        const int cx = x + Random(3, seed + 9, x);
        const int r = 2 + Random(2, seed + 10, x);
        const int cy = ground[static_cast<std::size_t>(Wrap(cx, W))] + 1;
        Disc(c, cx, cy, r, r + 1, [&](int dx, int dy) {
            const Rgb base = dx + dy < 0 ? Rgb{62, 100, 74} : Rgb{40, 72, 60};
            return Shift(Mix(base, Rgb{96, 116, 140}, 30, 140),
                         Grain(seed + 11, cx + dx, cy + dy, 4));
        });
    }
    return c.Block();
}

namespace {
void Tree(TCanvas& c, int x, int ground, std::uint32_t id)
{
    const std::uint32_t s = 100 + id;
    const bool poplar = Random(4, s, 1) == 0;
    const int trunk = poplar ? 3 : 3 + Random(3, s, 2);
    for (int y = ground - trunk; y <= ground; ++y) {
        c.Set(x, y, {92, 62, 40});
        if (!poplar)
            c.Set(x + 1, y, {70, 48, 32});
    }
    const int rx = poplar ? 2 + Random(2, s, 3) : 4 + Random(3, s, 3);
    const int ry = poplar ? 7 + Random(4, s, 4) : rx - 1 + Random(2, s, 4);
    const int cy = ground - trunk - ry + 1;
    const Rgb light{82, 140, 58}, mid{50, 104, 44}, dark{30, 70, 32};
    Disc(c, x + (poplar ? 0 : 1), cy, rx, ry, [&](int dx, int dy) {
        // Lit from the upper left; clumps of leaves break up the round shape.
        const int shade = dx * 2 + dy * 3 + Random(7, s, Wrap(x + dx, 640) / 2, (cy + dy) / 2) - 3;
        return shade < -rx ? light : shade > rx ? dark : mid;
    });
}

void House(TCanvas& c, int x, int ground, std::uint32_t id)
{
    const std::uint32_t s = 200 + id;
    const int width = 12 + Random(7, s, 1);
    const int wall = 7 + Random(3, s, 2);
    const int roof = width / 2 - 1;
    const Rgb plaster{226, 212, 176}, shade{186, 170, 138}, tile{172, 62, 42},
        tileDark{128, 44, 32};
    for (int dx = 0; dx < width; ++dx) {
        for (int dy = 0; dy < wall; ++dy)
            c.Set(x + dx, ground - dy, dx >= width - 3 ? shade : plaster);
        // A gable roof, edge on.
        const int h = std::min(dx, width - 1 - dx) + 1;
        for (int dy = 0; dy < std::min(h, roof); ++dy)
            c.Set(x + dx, ground - wall - dy, (dy + dx) % 3 == 0 ? tileDark : tile);
    }
    c.Set(x - 1, ground - wall, tileDark);
    c.Set(x + width, ground - wall, tileDark);
    // Windows and a door.
    for (int w = 2; w + 2 < width; w += 4) {
        c.Set(x + w, ground - wall + 3, {60, 66, 82});
        c.Set(x + w + 1, ground - wall + 3, {60, 66, 82});
    }
    const int door = 2 + Random(std::max(1, width - 6), s, 3);
    c.Set(x + door, ground, {96, 62, 38});
    c.Set(x + door, ground - 1, {96, 62, 38});
    // Chimney.
    const int chim = x + width / 3;
    for (int dy = 0; dy < 3; ++dy)
        c.Set(chim, ground - wall - std::min(width / 3, roof) - dy + 1, {140, 70, 54});
}

void Church(TCanvas& c, int x, int ground)
{
    House(c, x, ground, 99);
    const Rgb stone{214, 206, 186}, stoneShade{170, 162, 146}, spire{72, 92, 84};
    const int tower = x - 5;
    for (int dy = 0; dy < 17; ++dy)
        for (int dx = 0; dx < 5; ++dx)
            c.Set(tower + dx, ground - dy, dx >= 3 ? stoneShade : stone);
    c.Set(tower + 2, ground - 12, {60, 66, 82});
    for (int dy = 0; dy < 8; ++dy) {
        const int half = (8 - dy) / 3;
        for (int dx = -half; dx <= half; ++dx)
            c.Set(tower + 2 + dx, ground - 17 - dy, spire);
    }
    c.Set(tower + 2, ground - 25, {200, 170, 60});
}

void Haystack(TCanvas& c, int x, int y)
{
    Disc(c, x, y, 2, 2, [](int dx, int dy) {
        return dy < 0 && dx < 1 ? Rgb{226, 196, 110} : Rgb{184, 150, 80};
    });
}
} // namespace

std::vector<std::uint8_t> MakeNearGround()
{
    // Farmland seen from the air: a skyline of trees, houses and a church, fields in bands
    // divided by hedges, a dirt road, and grass down to the bottom edge. Row 30 and below are
    // solid everywhere, as the middle layer ends above them.
    constexpr int W = 640, H = 130;
    constexpr std::uint32_t seed = 11;
    std::array<int, W> ground{};
    for (int x = 0; x < W; ++x)
        ground[static_cast<std::size_t>(x)] = 26 + LoopNoise(seed, x, W, 10) * 3 / 1023;
    TCanvas c(W, H);

    // Field bands between hedges: each band is split into patches of one crop.
    constexpr std::array<int, 6> hedges = {34, 44, 58, 76, 98, 106};
    const std::array<Rgb, 5> crops = {
        {{206, 176, 84}, {112, 150, 58}, {134, 94, 58}, {92, 146, 68}, {168, 160, 70}}};
    for (int x = 0; x < W; ++x) {
        const int top = ground[static_cast<std::size_t>(x)];
        for (int y = top; y < H; ++y) {
            int band = 0;
            while (band < static_cast<int>(hedges.size()) &&
                   y >= hedges[static_cast<std::size_t>(band)])
                ++band;
            const int bandTop = band == 0 ? top : hedges[static_cast<std::size_t>(band - 1)];
            Rgb col;
            if (band == 0) {
                col = Rgb{86, 130, 62}; // meadow behind the skyline
            } else if (band == 5) {
                // The dirt road, with two wheel ruts.
                col =
                    (y - bandTop == 2 || y - bandTop == 5) ? Rgb{132, 108, 78} : Rgb{164, 138, 100};
            } else if (band == 6) {
                // Grass in front: blades as darker streaks.
                const bool blade = Random(5, seed + 1, x, y / 3) == 0;
                col = blade ? Rgb{52, 100, 40} : Rgb{74, 128, 50};
                col = Shift(col, -(y - bandTop) / 3);
            } else {
                const int width = 40 + band * 16;
                const int slant = (y - bandTop) * (band % 2 == 0 ? 1 : -1) / 2;
                const int patch = Wrap(x + slant + band * 53, W) / width;
                const int kinds = static_cast<int>(crops.size());
                const int kind = Random(kinds, seed + 2, static_cast<std::uint32_t>(patch),
                                        static_cast<std::uint32_t>(band));
                col = crops[static_cast<std::size_t>(kind)];
                if (kind == 2 && (y - bandTop) % 3 == 0)
                    col = Shift(col, -18); // furrows
                if (kind == 0 && Wrap(x + y, 4) == 0)
                    col = Shift(col, -14); // wheat rows
                // A seam where two patches meet, except across the join of the strip.
                const int edge = Wrap(x + slant + band * 53, W) % width;
                if (edge == 0 && Wrap(x + slant + band * 53, W) + width <= W)
                    col = Shift(col, -24);
                // Nearer bands are a little brighter and less hazy.
                col = Mix(col, Rgb{120, 140, 150}, 6 - band, 20);
            }
            c.Set(x, y, Shift(col, Grain(seed + 3, x, y, 4)));
        }
    }
    // Hedges along the band edges, lumpy on top.
    for (std::size_t h = 0; h + 1 < hedges.size(); ++h)
        for (int x = 0; x < W; ++x) {
            const int y = hedges[h];
            const int lump = Random(3, seed + 4, x / 2, static_cast<std::uint32_t>(h)) == 0 ? 1 : 0;
            c.Set(x, y, {44, 84, 36});
            c.Set(x, y - lump, {56, 100, 44});
        }
    // Haystacks on a few wheat patches.
    for (int i = 0; i < 9; ++i)
        Haystack(c, Random(W, seed + 5, i), 48 + Random(4, seed + 6, i) * 8);

    // The skyline: the church, houses in small groups, and trees.
    Church(c, 300, ground[300]);
    constexpr std::array<int, 6> houses = {40, 58, 176, 318, 470, 610};
    for (std::size_t i = 0; i < houses.size(); ++i)
        House(c, houses[i], ground[static_cast<std::size_t>(houses[i])],
              static_cast<std::uint32_t>(i));
    for (int i = 0; i < 34; ++i) {
        const int x = Wrap(i * W / 34 + Random(12, seed + 7, i), W);
        bool clear = true;
        for (int hx : houses)
            if (LoopDistance(x, hx + 7, W) < 13)
                clear = false;
        if (LoopDistance(x, 296, W) < 14)
            clear = false;
        if (clear)
            Tree(c, x, ground[static_cast<std::size_t>(x)], static_cast<std::uint32_t>(i));
    }
    // A few bushes along the meadow edge.
    for (int i = 0; i < 20; ++i) {
        const int x = Random(W, seed + 8, i);
        Disc(c, x, ground[static_cast<std::size_t>(x)], 2, 1, [](int dx, int dy) {
            return dx + dy < 0 ? Rgb{64, 116, 50} : Rgb{38, 80, 36};
        });
    }
    return c.Block();
}
