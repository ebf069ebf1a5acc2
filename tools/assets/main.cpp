// volantis-assets: makes, describes and shows the media blocks the main form carries.
#include "tools/assets/AssetMaker.h"

#include "assets/EmbeddedAssets.h"
#include "core/Color.h"
#include "core/Exception.h"
#include "media/Dib.h"
#include "media/Picture.h"
#include "media/Wave.h"
#include "tools/png/PngWriter.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {
// Turns a command line into one of five jobs on media blocks: writing them to a directory,
// describing them, or drawing pictures as PNG files. main picks the job by name and argument
// count, and the helpers check their own values and throw Exception on bad input. Pictures go from
// file or embedded bytes through DecodePicture to a TDIB, are pasted at a whole scale onto a
// TSheet, and leave as RGB or RGBA bytes for the PNG writer. The exit status is 0 on success, 1 on
// a failure and 2, with the usage text, when no command fits.
constexpr const char* Usage = "usage: volantis-assets make DIR\n"
                              "       volantis-assets info FILE...\n"
                              "       volantis-assets png FILE OUT.png [SCALE [KEY]]\n"
                              "       volantis-assets maskable FILE OUT.png SIZE KEY BACKGROUND\n"
                              "       volantis-assets sheet OUT.png [SCALE]\n";

std::vector<std::uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Exception("cannot open " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream in a failed state that write does not clear, so opening
    // needs no check of its own.
    if (!out)
        throw Exception("cannot write " + path.string());
}

bool IsWave(std::span<const std::uint8_t> bytes)
{
    // The size test must come first, as it keeps begin() + 4 inside the data for short or empty
    // input.
    return bytes.size() >= 4 && std::equal(bytes.begin(), bytes.begin() + 4, "RIFF");
}

std::string Describe(std::span<const std::uint8_t> bytes)
{
    if (IsWave(bytes)) {
        TWave wave;
        wave.ReadData(bytes);
        const auto f = wave.Format();
        if (!f)
            return "wave without format, " + std::to_string(wave.SampleData.size()) +
                   " sample bytes";
        const std::string tag =
            f->FormatTag == TWaveFormat::Pcm ? "PCM" : "format " + std::to_string(f->FormatTag);
        // A BlockAlign of 0 counts as 1 to avoid dividing by zero. With 16-bit stereo, 2716 bytes
        // at 4 per frame give 679 frames.
        const std::size_t frames = wave.SampleData.size() / std::max<std::size_t>(f->BlockAlign, 1);
        return "wave " + tag + " " + std::to_string(f->Channels) + " ch " +
               std::to_string(f->SamplesPerSec) + " Hz " + std::to_string(f->BitsPerSample) +
               " bit " + std::to_string(frames) + " frames";
    }
    TPicture picture;
    picture.ReadData(bytes);
    const TDIB* dib = picture.DIB();
    // This comes back as an ordinary description, so Info does not count it as an error, while
    // DecodePicture throws in the same case.
    if (!dib)
        return "no picture (class not registered)";
    return "TDIB " + std::to_string(dib->Width()) + "x" + std::to_string(dib->Height()) + " " +
           std::to_string(dib->BitCount()) + " bpp";
}

// An RGB image being composed for a PNG.
struct TSheet {
    // Rgb holds Width x Height pixels row by row, three bytes each in the order red, green, blue
    // with no padding between rows, so pixel (x, y) starts at (y * Width + x) * 3.
    int Width, Height;
    std::vector<std::uint8_t> Rgb;

    TSheet(int width, int height, std::uint8_t grey)
        : Width(width), Height(height), Rgb(static_cast<std::size_t>(width) * height * 3, grey)
    {
    }

    // With a key colour, the pixels of that colour leave the sheet as it was.
    void Paste(const TDIB& dib, int left, int top, int scale, std::optional<TColor> key = {})
    {
        std::vector<std::uint32_t> px(static_cast<std::size_t>(dib.Width()) * dib.Height());
        dib.ReadRGB(0, 0, dib.Width(), dib.Height(), px.data());
        for (int y = 0; y < dib.Height() * scale; ++y)
            for (int x = 0; x < dib.Width() * scale; ++x) {
                // Dividing the target position by the scale repeats each source pixel as a square
                // block: at scale 3, columns 0 to 2 all read source column 0.
                const std::uint32_t v =
                    px[static_cast<std::size_t>(y / scale) * dib.Width() + x / scale];
                // Channels are compared one by one because the two layouts differ: v has red in
                // bits 16 to 23, while a TColor has it in the lowest byte.
                if (key && (v >> 16 & 0xFF) == RedOf(*key) && (v >> 8 & 0xFF) == GreenOf(*key) &&
                    (v & 0xFF) == BlueOf(*key))
                    continue;
                // Nothing is clipped here, so the caller must choose left, top and scale so that
                // the whole scaled picture lies inside the sheet.
                std::uint8_t* p = &Rgb[(static_cast<std::size_t>(top + y) * Width + left + x) * 3];
                p[0] = static_cast<std::uint8_t>(v >> 16);
                p[1] = static_cast<std::uint8_t>(v >> 8);
                p[2] = static_cast<std::uint8_t>(v);
            }
    }

    // RGBA with the pixels of the key colour transparent, as the game draws a keyed picture.
    std::vector<std::uint8_t> KeyedRgba(TColor key) const
    {
        std::vector<std::uint8_t> rgba;
        rgba.reserve(Rgb.size() / 3 * 4);
        for (std::size_t i = 0; i + 2 < Rgb.size(); i += 3) {
            const bool keyed =
                Rgb[i] == RedOf(key) && Rgb[i + 1] == GreenOf(key) && Rgb[i + 2] == BlueOf(key);
            // Keyed pixels keep their colour and only get alpha 0.
            rgba.insert(rgba.end(), {Rgb[i], Rgb[i + 1], Rgb[i + 2],
                                     static_cast<std::uint8_t>(keyed ? 0 : 255)});
        }
        return rgba;
    }
};

TDIB DecodePicture(std::span<const std::uint8_t> bytes)
{
    TPicture picture;
    picture.ReadData(bytes);
    // Callers use the result without further checks, so a missing or empty picture has to stop
    // here.
    if (!picture.DIB() || picture.Empty())
        throw Exception("no picture to show");
    return *picture.DIB();
}

int Scale(int argc, char** argv, int at)
{
    // An absent argument means scale 1. Text that does not start with a number becomes 0 in atoi
    // and is refused by the range check.
    const int scale = argc > at ? std::atoi(argv[at]) : 1;
    if (scale < 1 || scale > 64)
        throw Exception("scale must be 1 to 64");
    return scale;
}

int IconSize(const char* text)
{
    const int size = std::atoi(text);
    if (size < 16 || size > 4096)
        throw Exception(std::string("icon size must be 16 to 4096, not ") + text);
    return size;
}

int Make(const std::string& dir)
{
    std::filesystem::create_directories(dir);
    for (const TAssetFile& f : MakeAssets())
        WriteFile(std::filesystem::path(dir) / f.Name, f.Bytes);
    return 0;
}

int Info(int argc, char** argv)
{
    int status = 0;
    for (int i = 2; i < argc; ++i) {
        std::string line;
        try {
            // Catching Exception inside the loop lets the remaining files still be described after
            // a bad one, and the final status remembers that there was one.
            line = Describe(ReadFile(argv[i]));
        } catch (const Exception& e) {
            line = "error: " + e.Message();
            status = 1;
        }
        std::cout << argv[i] << ": " << line << "\n";
    }
    return status;
}

// A colour as the stored settings write it: the decimal value of $00BBGGRR.
TColor KeyColour(const char* text)
{
    char* end = nullptr;
    // strtoul sets errno on overflow but does not reset it on success, so an old value would make
    // a good number look bad.
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 10);
    // Refuses text without digits, trailing characters, overflow and values above 24 bits. For
    // example, "255" is pure red, "16711680" is pure blue, and "12x" fails because end stops at
    // the x.
    if (end == text || *end != '\0' || errno != 0 || value > 0xFFFFFF)
        throw Exception(std::string("key colour must be 0 to 16777215, not ") + text);
    return static_cast<TColor>(value);
}

// The picture as a PNG; with a key colour, the pixels of that colour become transparent.
int Png(const std::string& file, const std::string& out, int scale, std::optional<TColor> key)
{
    const TDIB dib = DecodePicture(ReadFile(file));
    TSheet sheet(dib.Width() * scale, dib.Height() * scale, 0);
    // Pasted without the key, so that the keyed pixels are really on the sheet for KeyedRgba to
    // find.
    sheet.Paste(dib, 0, 0, scale);
    if (key)
        SavePngWithAlpha(out, sheet.Width, sheet.Height, sheet.KeyedRgba(*key));
    else
        SavePng(out, sheet.Width, sheet.Height, sheet.Rgb);
    return 0;
}

// An icon a launcher may cut to any shape: the picture on a square of the background colour, at
// the largest whole scale that keeps it inside the middle circle (four fifths of the side) that
// every shape leaves whole.
int Maskable(const std::string& file, const std::string& out, int size, TColor key,
             TColor background)
{
    const TDIB dib = DecodePicture(ReadFile(file));
    const double diagonal = std::hypot(dib.Width(), dib.Height());
    // A centred rectangle fits a circle when its diagonal is no longer than the diameter, here 0.8
    // * size. A 60x80 picture has diagonal 100, so size 512 gives 4.096, cut down to 4. Rounding
    // up would push the corners out of the circle.
    const int scale = static_cast<int>(0.8 * size / diagonal);
    if (scale < 1)
        throw Exception("a maskable icon of " + std::to_string(size) +
                        " pixels is too small for the picture");
    TSheet sheet(size, size, 0);
    for (std::size_t i = 0; i < sheet.Rgb.size(); i += 3) {
        sheet.Rgb[i] = RedOf(background);
        sheet.Rgb[i + 1] = GreenOf(background);
        sheet.Rgb[i + 2] = BlueOf(background);
    }
    // Half the leftover space goes on each side: 60x80 at scale 4 covers 240x320, which starts at
    // (136, 96) in a 512 square. The key lets the background show through.
    sheet.Paste(dib, (size - dib.Width() * scale) / 2, (size - dib.Height() * scale) / 2, scale,
                key);
    SavePng(out, sheet.Width, sheet.Height, sheet.Rgb);
    return 0;
}

int Sheet(const std::string& out, int scale)
{
    constexpr const char* names[] = {"himmel.picture",
                                     "fokker_1_1.picture",
                                     "schuss.picture",
                                     "landschaft_level_3.picture",
                                     "landschaft_level_2.picture",
                                     "landschaft_level_1.picture"};
    constexpr int gap = 8;
    std::vector<TDIB> pictures;
    // The width starts with one gap and each picture adds its own width plus another, so both ends
    // get a margin. Widths 100 and 50 at scale 1 make 8 + 108 + 58 = 174.
    int width = gap, height = 0;
    for (const char* name : names) {
        // All pictures are decoded before any is drawn, since the sheet's size depends on every
        // one of them.
        pictures.push_back(DecodePicture(EmbeddedFile(name)));
        width += pictures.back().Width() * scale + gap;
        height = std::max(height, pictures.back().Height() * scale);
    }
    TSheet sheet(width, height + 2 * gap, 128);
    int x = gap;
    for (const TDIB& dib : pictures) {
        sheet.Paste(dib, x, gap, scale);
        // This step must match the sum that set the width above, or the last pictures would run
        // past the sheet.
        x += dib.Width() * scale + gap;
    }
    SavePng(out, sheet.Width, sheet.Height, sheet.Rgb);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    try {
        if (command == "make" && argc == 3)
            return Make(argv[2]);
        if (command == "info" && argc >= 3)
            return Info(argc, argv);
        // Arguments go by position, so a key colour can only be given after an explicit scale.
        if (command == "png" && argc >= 4 && argc <= 6)
            return Png(argv[2], argv[3], Scale(argc, argv, 4),
                       argc == 6 ? std::optional(KeyColour(argv[5])) : std::nullopt);
        if (command == "maskable" && argc == 7)
            return Maskable(argv[2], argv[3], IconSize(argv[4]), KeyColour(argv[5]),
                            KeyColour(argv[6]));
        if (command == "sheet" && (argc == 3 || argc == 4))
            return Sheet(argv[2], Scale(argc, argv, 3));
    } catch (const Exception& e) {
        std::cerr << "volantis-assets: " << e.Message() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "volantis-assets: " << e.what() << "\n";
        return 1;
    }
    // Also reached when the command name is right but its argument count is not.
    std::cerr << Usage;
    return 2;
}
