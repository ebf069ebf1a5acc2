/*
 * Checks the embedded picture, wave and settings blocks against values written out in the tests.
 * EmbeddedFile fetches a block by name; it is then read raw through TByteReader or decoded through
 * TPicture, TWave or ReadSettings. Decode and Rgb turn a picture block into an array of 0xRRGGBB
 * values, on which the tests judge colour keys, brightness and seams. The Pictures table serves
 * both the header test and the settings test, which ties the form's image items to the same files
 * by position.
 */
#include "assets/EmbeddedAssets.h"
#include "media/ByteReader.h"
#include "media/Dib.h"
#include "media/Picture.h"
#include "media/SettingsReader.h"
#include "media/Wave.h"
#include "tools/assets/AssetMaker.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
// One expected picture block. Its size follows from the other columns: 1 length byte, 4 name bytes
// and a 40-byte header make 45, then 1024 bytes of colour table if 8-bit, then the pixels. For
// fokker_1_1.picture that is 45 + 1024 + 256 = 1325.
struct PictureRow {
    const char* file;
    std::size_t size;
    int width, height, bits;
    // Rows are padded to a multiple of four bytes: 513 pixels of 3 bytes are 1539, stored as 1540,
    // and 1540 * 155 = 238700.
    std::uint32_t imageSize;
};

// The order counts: the settings test compares entry i with image item i of the form.
const PictureRow Pictures[] = {
    {"himmel.picture", 1065, 1, 255, 24, 1020},
    {"fokker_1_1.picture", 1325, 16, 16, 8, 256},
    {"schuss.picture", 49, 1, 1, 24, 4},
    {"landschaft_level_3.picture", 238745, 513, 155, 24, 238700},
    {"landschaft_level_2.picture", 138285, 640, 72, 24, 138240},
    {"landschaft_level_1.picture", 249645, 640, 130, 24, 249600},
};

TDIB Decode(const char* file)
{
    TPicture p;
    p.ReadData(EmbeddedFile(file));
    return *p.DIB();
}

std::vector<std::uint32_t> Rgb(const TDIB& dib)
{
    // Row after row from the top, so pixel (x, y) is at y * width + x.
    std::vector<std::uint32_t> out(static_cast<std::size_t>(dib.Width()) * dib.Height());
    dib.ReadRGB(0, 0, dib.Width(), dib.Height(), out.data());
    return out;
}

std::uint32_t ByteReaderAt(const std::vector<std::uint8_t>& bytes, int at)
{
    return TByteReader::LE32(bytes.data() + at);
}

int Channel(std::uint32_t v, int shift)
{
    // Shift 16 gives red, 8 green and 0 blue. The result is signed so that callers can subtract
    // two channels without wrapping.
    return static_cast<int>((v >> shift) & 0xFF);
}
} // namespace

TEST(EmbeddedAssets, PictureBlocksHaveTheirStoredSizesAndHeaders)
{
    for (const PictureRow& row : Pictures) {
        SCOPED_TRACE(row.file);
        const auto block = EmbeddedFile(row.file);
        ASSERT_EQ(block.size(), row.size);
        TByteReader r(block);
        // The block opens with a length byte and that many letters, so the bitmap header starts at
        // offset 5.
        EXPECT_EQ(r.U8(), 4);
        const auto name = r.Take(4);
        EXPECT_EQ(std::string(name.begin(), name.end()), "TDIB");
        EXPECT_EQ(r.U32(), 40u);
        EXPECT_EQ(r.I32(), row.width);
        EXPECT_EQ(r.I32(), row.height);
        EXPECT_EQ(r.U16(), 1);
        EXPECT_EQ(r.U16(), row.bits);
        EXPECT_EQ(r.U32(), 0u); // compression
        EXPECT_EQ(r.U32(), row.imageSize);
        r.Skip(8);
        EXPECT_EQ(r.U32(), 0u); // colours used
        const TDIB dib = Decode(row.file);
        EXPECT_EQ(dib.Width(), row.width);
        EXPECT_EQ(dib.Height(), row.height);
        EXPECT_EQ(dib.BitCount(), row.bits);
    }
}

TEST(EmbeddedAssets, WaveBlocksHaveTheirStoredLayout)
{
    // dataBytes is the block size less 45: 44 bytes of headers before the samples and one zero
    // byte after them, so 2761 - 45 = 2716.
    struct WaveRow {
        const char* file;
        std::size_t size;
        std::uint32_t riffSize;
        TWaveFormat format;
        std::size_t dataBytes;
    };
    const WaveRow waves[] = {
        {"mg.wave", 2761, 2763, {1, 2, 8000, 32000, 4, 16}, 2716},
        {"motor.wave", 32279, 32281, {1, 1, 10000, 10000, 1, 8}, 32234},
    };
    for (const WaveRow& row : waves) {
        SCOPED_TRACE(row.file);
        const auto block = EmbeddedFile(row.file);
        ASSERT_EQ(block.size(), row.size);
        TByteReader r(block);
        r.Skip(4);
        // This stored length is 2 more than the whole block, 2763 against 2761; ReadData has to
        // deliver the samples all the same.
        EXPECT_EQ(r.U32(), row.riffSize);
        EXPECT_EQ(block.back(), 0);
        TWave wave;
        wave.ReadData(block);
        EXPECT_EQ(wave.FormatData.size(), 16u);
        EXPECT_EQ(wave.Format(), row.format);
        EXPECT_EQ(wave.SampleData.size(), row.dataBytes);
    }
}

TEST(EmbeddedAssets, FokkerSitsOnTheColourKey)
{
    const TDIB dib = Decode("fokker_1_1.picture");
    ASSERT_EQ(dib.ColorTable().size(), 256u);
    EXPECT_EQ(dib.ColorTable()[0], (TRGBQuad{164, 88, 84, 0}));
    const auto px = Rgb(dib);
    const std::uint32_t key = 0x5458A4;
    // Key colour above the aircraft and in the corners; the aircraft is mostly red.
    int red = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const std::uint32_t v = px[static_cast<std::size_t>(y * 16 + x)];
            if (y < 2 || ((x == 0 || x == 15) && (y < 5 || y > 12))) {
                EXPECT_EQ(v, key) << x << "," << y;
            }
            if (Channel(v, 16) > 120 && Channel(v, 8) < 100 && Channel(v, 0) < 100)
                ++red;
        }
    EXPECT_GT(red, 40);
    // No other colour of the aircraft falls onto the key on a 16-bit surface.
    auto to565 = [](std::uint32_t v) {
        // Keeps the top 5, 6 and 5 bits of red, green and blue. The key 84, 88, 164 becomes 10,
        // 22, 20, or 0x52D4; another colour rounded to this value would turn transparent with it.
        return ((v >> 8) & 0xF800) | ((v >> 5) & 0x07E0) | ((v >> 3) & 0x1F);
    };
    for (std::uint32_t v : px)
        if (v != key) {
            EXPECT_NE(to565(v), to565(key));
        }
}

TEST(EmbeddedAssets, SchussIsOneYellowPixel)
{
    const auto block = EmbeddedFile("schuss.picture");
    // The pixel is stored blue, green, red, then one byte pads the row to four.
    EXPECT_EQ(std::vector<std::uint8_t>(block.end() - 4, block.end()),
              (std::vector<std::uint8_t>{6, 237, 251, 0}));
    std::uint32_t v = 0;
    Decode("schuss.picture").ReadRGB(0, 0, 1, 1, &v);
    EXPECT_EQ(v, 0xFBED06u);
}

TEST(EmbeddedAssets, HimmelDarkensUpwards)
{
    // The picture is one pixel wide, so index y is the row. Equal neighbours are allowed; the
    // final check on the two ends makes a flat strip fail.
    const auto px = Rgb(Decode("himmel.picture"));
    for (std::size_t y = 1; y < px.size(); ++y)
        EXPECT_GE(Channel(px[y], 0), Channel(px[y - 1], 0)) << y;
    EXPECT_LT(Channel(px.front(), 0) + 60, Channel(px.back(), 0));
}

TEST(EmbeddedAssets, LandscapeStripsAreKeyedOnlyWhereTheBackShowsAndJoinWithoutASeam)
{
    struct Strip {
        const char* file;
        int solidFrom; // rows from here down hide everything behind them
    };
    const Strip strips[] = {
        {"landschaft_level_3.picture", 100},
        {"landschaft_level_2.picture", 42},
        {"landschaft_level_1.picture", 30},
    };
    for (const Strip& s : strips) {
        SCOPED_TRACE(s.file);
        const TDIB dib = Decode(s.file);
        const auto px = Rgb(dib);
        const int w = dib.Width(), h = dib.Height();
        auto at = [&](int x, int y) { return px[static_cast<std::size_t>(y * w + x)]; };
        int keyed = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint32_t v = at(x, y);
                // Black is the key of these strips, so one black pixel from solidFrom down would
                // let the layer behind show through. The limit of 8 below comes from the 3 low
                // bits that red and blue lose at 16 bits: 7 becomes 0, but 8 becomes 1.
                if (v == 0) {
                    ++keyed;
                    EXPECT_LT(y, s.solidFrom) << x << "," << y;
                } else {
                    // Not so dark that a 16-bit surface would round it onto the black key.
                    EXPECT_TRUE(Channel(v, 16) >= 8 || Channel(v, 8) >= 8 || Channel(v, 0) >= 8);
                }
            }
        EXPECT_GT(keyed, w * 5); // sky shows above the skyline
        // Across the join the colours change no more than between neighbouring columns.
        auto columnStep = [&](int a, int b) {
            // Sums the differences of all three channels over the full height, so columns are
            // compared as a whole.
            long sum = 0;
            for (int y = 0; y < h; ++y)
                for (int shift : {0, 8, 16})
                    sum += std::abs(Channel(at(a, y), shift) - Channel(at(b, y), shift));
            return sum;
        };
        // The largest step inside the strip is the yardstick for the join, where column w - 1
        // meets column 0 as the strip repeats.
        long inner = 0;
        for (int x = 0; x + 1 < w; ++x)
            inner = std::max(inner, columnStep(x, x + 1));
        EXPECT_LE(columnStep(w - 1, 0), inner);
        // Zero would mean that the last column copies the first and shows twice at the join.
        EXPECT_GT(columnStep(w - 1, 0), 0);
    }
    // The nearest strip's bottom rows are solid ground.
    const auto near = Rgb(Decode("landschaft_level_1.picture"));
    for (std::size_t i = 100 * 640; i < near.size(); ++i)
        ASSERT_NE(near[i], 0u);
}

TEST(EmbeddedAssets, GunShotStartsSharplyAndDiesAway)
{
    TWave wave;
    wave.ReadData(EmbeddedFile("mg.wave"));
    auto frame = [&](std::size_t n, int ch) {
        // A frame is two 16-bit samples, low byte first, so frame 1 of channel 1 starts at byte 1
        // * 4 + 1 * 2 = 6. The cast makes values from 0x8000 up negative.
        const std::size_t at = n * 4 + static_cast<std::size_t>(ch) * 2;
        return static_cast<std::int16_t>(wave.SampleData[at] | (wave.SampleData[at + 1] << 8));
    };
    int early = 0, late = 0;
    // 2716 data bytes / 4 = 679 frames. At 8000 frames a second the first 40 last 5 ms.
    for (std::size_t n = 0; n < 679; ++n)
        for (int ch = 0; ch < 2; ++ch) {
            const int a = std::abs(frame(n, ch));
            if (n < 40)
                early = std::max(early, a);
            else if (n >= 620)
                late = std::max(late, a);
        }
    EXPECT_GT(early, 16000);
    EXPECT_LT(late, 200);
    EXPECT_LE(std::abs(frame(678, 0)), 8);
}

TEST(EmbeddedAssets, EngineDroneLoopsWithoutAClick)
{
    TWave wave;
    wave.ReadData(EmbeddedFile("motor.wave"));
    const auto& s = wave.SampleData;
    int maxStep = 0, lo = 255, hi = 0;
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
        maxStep = std::max(maxStep, std::abs(s[i + 1] - s[i]));
        lo = std::min<int>(lo, s[i]);
        hi = std::max<int>(hi, s[i]);
    }
    // In a loop the last sample is followed by the first, so that step is held to half the largest
    // one inside the data.
    EXPECT_LE(std::abs(s.front() - s.back()), maxStep / 2);
    EXPECT_GT(hi - lo, 80); // loud enough to hear
    EXPECT_GT(lo, 0);
    EXPECT_LT(hi, 255); // and not clipped
}

TEST(EmbeddedAssets, GeneratorReproducesTheCommittedFiles)
{
    const auto made = MakeAssets();
    // Comparing the counts catches an embedded file that the generator does not make; the loop
    // alone would pass over it.
    EXPECT_EQ(made.size(), EmbeddedFileNames().size());
    for (const TAssetFile& f : made) {
        SCOPED_TRACE(f.Name);
        const auto embedded = EmbeddedFile(f.Name);
        EXPECT_TRUE(std::ranges::equal(f.Bytes, embedded));
    }
}

namespace {
// Throws when the name is absent, so the test fails with that name in the message instead of
// dereferencing null. The reference points into props, which has to outlive it.
const TSettingsValue& Setting(const std::vector<TSettingsProperty>& props, std::string_view name)
{
    const TSettingsProperty* p = FindSettingsProperty(props, name);
    if (!p)
        throw std::runtime_error("missing setting " + std::string(name));
    return p->Value;
}

std::string Ident(const TSettingsValue& v)
{
    // std::get throws for a value of another kind, so each use also checks that the setting was
    // stored as an identifier. False and True are identifiers here too.
    return std::get<TSettingsIdent>(v).Name;
}
} // namespace

TEST(EmbeddedAssets, SettingsCarryEveryStoredSettingOfTheForm)
{
    const auto bytes = EmbeddedFile("form1.settings");
    const TSettingsObject form =
        ReadSettings(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    EXPECT_EQ(form.Name, "Form1");
    EXPECT_EQ(form.ClassName, "TForm1");
    EXPECT_EQ(std::get<std::string>(Setting(form.Properties, "Caption")), "Volantis ALPHA !!!");
    EXPECT_EQ(std::get<std::int64_t>(Setting(form.Properties, "ClientWidth")), 640);
    EXPECT_EQ(std::get<std::int64_t>(Setting(form.Properties, "ClientHeight")), 480);
    EXPECT_EQ(std::get<std::int64_t>(Setting(form.Properties, "Left")), 353);
    EXPECT_EQ(std::get<std::int64_t>(Setting(form.Properties, "Top")), 189);
    EXPECT_EQ(Ident(Setting(form.Properties, "BorderStyle")), "bsSingle");
    EXPECT_TRUE(std::get<TSettingsSet>(Setting(form.Properties, "BorderIcons")).Elements.empty());
    EXPECT_EQ(Ident(Setting(form.Properties, "KeyPreview")), "False");
    EXPECT_EQ(Ident(Setting(form.Properties, "OnCreate")), "FormCreate");

    // The stored order matters, because the checks below pick children by position: 1 is the image
    // list, 3 the input, 5 the wave list.
    const std::vector<std::pair<std::string, std::string>> components = {
        {"DXDraw", "TDXDraw"},
        {"DXImageList", "TDXImageList"},
        {"DXTimer", "TDXTimer"},
        {"DXInput", "TDXInput"},
        {"DXSpriteEngine", "TDXSpriteEngine"},
        {"DXWaveList1", "TDXWaveList"},
        {"DXSound", "TDXSound"}};
    ASSERT_EQ(form.Children.size(), components.size());
    for (std::size_t i = 0; i < components.size(); ++i) {
        EXPECT_EQ(form.Children[i].Name, components[i].first);
        EXPECT_EQ(form.Children[i].ClassName, components[i].second);
    }
    const auto& draw = form.Children[0].Properties;
    EXPECT_EQ(std::get<TSettingsSet>(Setting(draw, "Options")).Elements,
              (std::vector<std::string>{"doAllowReboot", "doCenter", "doFlip", "doRetainedMode",
                                        "doSelectDriver"}));
    EXPECT_EQ(std::get<std::int64_t>(Setting(draw, "Display.BitCount")), 16);
    EXPECT_EQ(Ident(Setting(draw, "Align")), "alClient");

    // The image items in stored order, each naming a block that decodes.
    const auto& images =
        std::get<TSettingsCollection>(Setting(form.Children[1].Properties, "Items")).Items;
    ASSERT_EQ(images.size(), std::size(Pictures));
    const char* names[] = {"Himmel",
                           "Fokker 1 1",
                           "Schuss",
                           "Landschaft Level 3",
                           "Landschaft Level 2",
                           "Landschaft Level 1"};
    for (std::size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(std::get<std::string>(Setting(images[i].Properties, "Name")), names[i]);
        const auto& file =
            std::get<TSettingsBlockRef>(Setting(images[i].Properties, "Picture.Data")).FileName;
        EXPECT_EQ(file, Pictures[i].file);
        EXPECT_EQ(Decode(file.c_str()).Width(), Pictures[i].width);
        EXPECT_EQ(images[i].Properties.size(), 7u);
    }
    // Blue is in the high byte here: 10770516 is 0xA45854, or red 84, green 88, blue 164, the same
    // colour as entry 0 of that picture's colour table. Likewise 454139 is 0x06EDFB, the colour of
    // the Schuss pixel.
    EXPECT_EQ(std::get<std::int64_t>(Setting(images[1].Properties, "TransparentColor")), 10770516);
    EXPECT_EQ(std::get<std::int64_t>(Setting(images[1].Properties, "PatternWidth")), 16);
    EXPECT_EQ(std::get<std::int64_t>(Setting(images[2].Properties, "TransparentColor")), 454139);
    EXPECT_EQ(Ident(Setting(images[0].Properties, "SystemMemory")), "True");

    EXPECT_EQ(std::get<std::int64_t>(Setting(form.Children[2].Properties, "Interval")), 5);

    const auto& input = form.Children[3].Properties;
    const auto& assigns = std::get<TSettingsBinary>(Setting(input, "Keyboard.Assigns")).Bytes;
    ASSERT_EQ(assigns.size(), 432u);
    auto code = [&](int state, int k) {
        // Each state takes 12 bytes, three four-byte codes, so 432 bytes hold 36 states. code(2,
        // 1) reads at 2 * 12 + 1 * 4 = 28.
        return static_cast<int>(ByteReaderAt(assigns, state * 12 + k * 4));
    };
    EXPECT_EQ((std::vector<int>{code(2, 0), code(2, 1), code(2, 2)}),
              (std::vector<int>{72, 37, 100}));
    EXPECT_EQ((std::vector<int>{code(4, 0), code(4, 1), code(4, 2)}),
              (std::vector<int>{90, 32, 0}));
    EXPECT_EQ(code(12, 0), 113);
    for (const char* list :
         {"Keyboard.Effects.Effects", "Joystick.Effects.Effects", "Mouse.Effects.Effects"})
        EXPECT_EQ(std::get<TSettingsBinary>(Setting(input, list)).Bytes.size(), 144u);
    EXPECT_EQ(std::get<std::int64_t>(Setting(input, "Joystick.DeadZoneX")), 50);
    EXPECT_EQ(Ident(Setting(input, "Mouse.Enabled")), "False");

    const auto& waves =
        std::get<TSettingsCollection>(Setting(form.Children[5].Properties, "Items")).Items;
    ASSERT_EQ(waves.size(), 2u);
    EXPECT_EQ(std::get<std::string>(Setting(waves[1].Properties, "Name")), "motor");
    EXPECT_EQ(Ident(Setting(waves[1].Properties, "Looped")), "True");
    EXPECT_EQ(std::get<TSettingsBlockRef>(Setting(waves[0].Properties, "Wave.WAVE")).FileName,
              "mg.wave");
    EXPECT_TRUE(
        std::get<TSettingsSet>(Setting(form.Children[6].Properties, "Options")).Elements.empty());
}
