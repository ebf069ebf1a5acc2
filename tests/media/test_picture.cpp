/*
 * Checks how TPicture reads stored picture blocks, and which exception TPicture and TWave raise
 * for damaged ones. The first tests build small blocks in memory, read them and look at the
 * resulting DIB, including what a failed read or an Assign does to a picture that already holds
 * something. The last test is table driven: FailureCases pairs a block with the expected class and
 * message, and one loop feeds it to a fresh reader and compares the exception caught.
 */
#include "BlockFixtures.h"

#include "core/Exception.h"
#include "media/Dib.h"
#include "media/Picture.h"
#include "media/Wave.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {
// Pixels are stored blue, green, red, and a row is padded to a multiple of 4 bytes, so one 24-bit
// pixel takes three bytes and one filler byte.
std::vector<std::uint8_t> OnePixelBlock(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    auto w = DibHeader({.Width = 1, .Height = 1});
    w.U8(b).U8(g).U8(r).U8(0);
    return PictureBlock(w.Bytes);
}

// Reads a 1 x 1 area at the origin, so a single 32-bit word is enough room. Red lands in the high
// byte of the three: 251, 237, 6 come back as 0xFBED06. The picture must hold a DIB, as its
// pointer is dereferenced here.
std::uint32_t FirstPixel(const TPicture& p)
{
    std::uint32_t v = 0;
    p.DIB()->ReadRGB(0, 0, 1, 1, &v);
    return v;
}
} // namespace

TEST(Picture, ReadsATdibBlock)
{
    TPicture p;
    EXPECT_TRUE(p.Empty());
    p.ReadData(OnePixelBlock(251, 237, 6));
    ASSERT_NE(p.DIB(), nullptr);
    EXPECT_FALSE(p.Empty());
    EXPECT_EQ(p.Width(), 1);
    EXPECT_EQ(p.Height(), 1);
    EXPECT_EQ(FirstPixel(p), 0xFBED06u);
}

TEST(Picture, UnregisteredClassGivesAnEmptyPictureAndIgnoresTheRest)
{
    // The names cover a different class, the right name in the wrong case, a longer name that
    // starts with the right one, and no name, so the match has to be exact.
    for (std::string_view name : {"TBitmap", "tdib", "TDIBX", ""}) {
        SCOPED_TRACE(name);
        TPicture p;
        // A real picture goes in first, so that the checks below show it being dropped and not
        // merely a picture that was empty from the start.
        p.ReadData(OnePixelBlock(1, 2, 3));
        // As DIB data three bytes would raise EInvalidGraphic, so a read without an exception
        // shows that the data after an unknown class name is not parsed.
        const auto garbage = Bytes({0xFF, 0xFF, 0xFF});
        p.ReadData(PictureBlock(garbage, name));
        EXPECT_TRUE(p.Empty());
        EXPECT_EQ(p.Graphic(), nullptr);
    }
}

TEST(Picture, FailedReadKeepsThePreviousPicture)
{
    TPicture p;
    p.ReadData(OnePixelBlock(1, 2, 3));
    // The two failures strike at different depths: here the class is accepted and the two bytes of
    // DIB data are too few for the header size field, while the next block ends inside the class
    // name, with two of its four letters.
    EXPECT_THROW(p.ReadData(PictureBlock(Bytes({40, 0}))), EInvalidGraphic);
    EXPECT_THROW(p.ReadData(Bytes({4, 'T', 'D'})), EReadError);
    ASSERT_NE(p.DIB(), nullptr);
    EXPECT_EQ(FirstPixel(p), 0x010203u);
}

TEST(Picture, EmptyDibDataReplacesThePictureWithAnEmptyDib)
{
    TPicture p;
    p.ReadData(OnePixelBlock(1, 2, 3));
    // No data at all is valid, unlike one to three bytes, which raise EInvalidGraphic. The old
    // pixel goes, and the picture holds a DIB object that is itself empty.
    p.ReadData(PictureBlock({}));
    EXPECT_NE(p.DIB(), nullptr);
    EXPECT_TRUE(p.Empty());
}

TEST(Picture, AssignCopiesThePictureDeeply)
{
    TPicture a, b;
    a.ReadData(OnePixelBlock(9, 8, 7));
    b.Assign(a);
    // Reading into the source after the copy would change b as well if the two shared one DIB.
    a.ReadData(OnePixelBlock(1, 1, 1));
    EXPECT_EQ(FirstPixel(b), 0x090807u);
    TPicture empty;
    // Assigning a picture without a graphic clears the target down to a null Graphic, not to an
    // empty DIB.
    b.Assign(empty);
    EXPECT_TRUE(b.Empty());
    EXPECT_EQ(b.Graphic(), nullptr);
}

// Every stated failure of the picture and wave readers, and those added against damaged data,
// with the class and message each must give.
namespace {
enum class Kind { Picture, Wave };
enum class Error { InvalidGraphic, InvalidGraphicOperation, OutOfResources, WaveStream, Read };

// One row of the table. The message is compared as a whole, so a change of wording in a reader
// must be made here too.
struct FailureCase {
    const char* name;
    Kind kind;
    std::vector<std::uint8_t> block;
    Error error;
    std::string message;
};

// The cast also accepts classes derived from the expected one. The final return serves a value
// outside the enumerators.
bool IsClass(const Exception& e, Error error)
{
    switch (error) {
    case Error::InvalidGraphic:
        return dynamic_cast<const EInvalidGraphic*>(&e) != nullptr;
    case Error::InvalidGraphicOperation:
        return dynamic_cast<const EInvalidGraphicOperation*>(&e) != nullptr;
    case Error::OutOfResources:
        return dynamic_cast<const EOutOfResources*>(&e) != nullptr;
    case Error::WaveStream:
        return dynamic_cast<const EWaveStreamError*>(&e) != nullptr;
    case Error::Read:
        return dynamic_cast<const EReadError*>(&e) != nullptr;
    }
    return false;
}

// The extra bytes stand for whatever follows the header: masks, colour table and pixels together.
// A 2 x 2 picture at 24 bits needs two rows of 8 bytes, so 15 leaves it one byte short.
std::vector<std::uint8_t> Dib(TDibHeader h, std::size_t extra = 0)
{
    auto w = DibHeader(h);
    w.Fill(extra);
    return PictureBlock(w.Bytes);
}

// Puts the three colour masks straight after the header, then 64 bytes for the pixels, so that the
// masks are what the reader objects to and not a lack of data.
std::vector<std::uint8_t> Masks(TDibHeader h, std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    auto w = DibHeader(h);
    w.U32(r).U32(g).U32(b).Fill(64);
    return PictureBlock(w.Bytes);
}

// The size 4 covers just the form type that follows it. The move is needed because returning a
// member of a local object would otherwise copy it.
std::vector<std::uint8_t> Riff(std::string_view riff, std::string_view wave)
{
    TByteWriter w;
    w.Text(riff).U32(4).Text(wave);
    return std::move(w.Bytes);
}

std::vector<FailureCase> FailureCases()
{
    const std::string invalid = "DIB is invalid";
    const std::string format = "PixelFormat in invalid";
    const std::string read = "Stream read error";
    const std::string cannotMake = "DIB cannot be made";
    // Sizes sit just past a limit where they can. A 256-entry colour table takes 1024 bytes, so
    // 1023 cut it short, and three masks take 12, so 8 do. Mask 0xFC00 has six bits, which makes
    // 6-5-5. The height -INT32_MAX can be negated and gets as far as the size check, where the
    // product of about 2 to the power 67 bits exceeds 64-bit arithmetic; INT32_MIN has no positive
    // counterpart and is refused as invalid.
    std::vector<FailureCase> c = {
        {"one byte of DIB data", Kind::Picture, PictureBlock(Bytes({40})), Error::InvalidGraphic,
         invalid},
        {"three bytes of DIB data", Kind::Picture, PictureBlock(Bytes({40, 0, 0})),
         Error::InvalidGraphic, invalid},
        {"header size 16", Kind::Picture, Dib({.Size = 16}, 64), Error::InvalidGraphic, invalid},
        {"header size 108", Kind::Picture, Dib({.Size = 108}, 200), Error::InvalidGraphic, invalid},
        {"compression 4", Kind::Picture, Dib({.Compression = 4}, 64), Error::InvalidGraphic,
         invalid},
        {"compression 1 at 24 bits", Kind::Picture, Dib({.Compression = 1, .ImageSize = 4}, 64),
         Error::InvalidGraphic, invalid},
        {"compression 2 at 8 bits", Kind::Picture,
         Dib({.BitCount = 8, .Compression = 2, .ImageSize = 4}, 2048), Error::InvalidGraphic,
         invalid},
        {"run-length data of size 0", Kind::Picture,
         Dib({.BitCount = 8, .Compression = 1, .ImageSize = 0}, 2048), Error::InvalidGraphic,
         invalid},
        {"negative width", Kind::Picture, Dib({.Width = -1}, 64), Error::InvalidGraphic, invalid},
        {"most negative height", Kind::Picture, Dib({.Height = INT32_MIN}, 64),
         Error::InvalidGraphic, invalid},
        {"2 bits per pixel", Kind::Picture, Dib({.BitCount = 2}, 64),
         Error::InvalidGraphicOperation, "Bitcount in invalid (2)"},
        {"0 bits per pixel", Kind::Picture, Dib({.BitCount = 0}, 64),
         Error::InvalidGraphicOperation, "Bitcount in invalid (0)"},
        {"48 bits per pixel", Kind::Picture, Dib({.BitCount = 48}, 64),
         Error::InvalidGraphicOperation, "Bitcount in invalid (48)"},
        {"16 bits 6-5-5", Kind::Picture,
         Masks({.BitCount = 16, .Compression = 3}, 0xFC00, 0x3E0, 0x1F),
         Error::InvalidGraphicOperation, format},
        {"16 bits 8-8-8", Kind::Picture,
         Masks({.BitCount = 16, .Compression = 3}, 0xFF0000, 0xFF00, 0xFF),
         Error::InvalidGraphicOperation, format},
        {"32 bits 5-6-5", Kind::Picture,
         Masks({.BitCount = 32, .Compression = 3}, 0xF800, 0x7E0, 0x1F),
         Error::InvalidGraphicOperation, format},
        {"24 bits with an empty mask", Kind::Picture,
         Masks({.BitCount = 24, .Compression = 3}, 0xFF0000, 0, 0xFF),
         Error::InvalidGraphicOperation, format},
        {"picture too large to make", Kind::Picture, Dib({.Width = 100000, .Height = 100000}),
         Error::OutOfResources, cannotMake},
        {"width x height x bits beyond 64 bits", Kind::Picture,
         Dib({.Width = INT32_MAX, .Height = -INT32_MAX, .BitCount = 32}), Error::OutOfResources,
         cannotMake},
        {"empty picture block", Kind::Picture, {}, Error::Read, read},
        {"class name cut short", Kind::Picture, Bytes({4, 'T', 'D', 'I'}), Error::Read, read},
        {"40-byte header cut short", Kind::Picture, PictureBlock(Bytes({40, 0, 0, 0, 1, 0})),
         Error::Read, read},
        {"12-byte header cut short", Kind::Picture, PictureBlock(Bytes({12, 0, 0, 0, 1, 0, 1})),
         Error::Read, read},
        {"masks cut short", Kind::Picture, Dib({.BitCount = 16, .Compression = 3}, 8), Error::Read,
         read},
        {"colour table cut short", Kind::Picture, Dib({.BitCount = 8}, 1023), Error::Read, read},
        {"huge colours used with a short table", Kind::Picture,
         Dib({.BitCount = 24, .ColorsUsed = 0xFFFFFFFF}, 100), Error::Read, read},
        {"pixels cut short", Kind::Picture, Dib({.Width = 2, .Height = 2}, 15), Error::Read, read},
        {"pixel rows far beyond the block", Kind::Picture, Dib({.Width = 8000, .Height = 8000}, 4),
         Error::Read, read},
        {"run-length size beyond the block", Kind::Picture,
         Dib({.BitCount = 8, .Compression = 1, .ImageSize = 0xFFFFFFFF}, 1024 + 16), Error::Read,
         read},
        {"RIFX instead of RIFF", Kind::Wave, Riff("RIFX", "WAVE"), Error::WaveStream,
         "Wave is invalid"},
        {"AVI instead of WAVE", Kind::Wave, Riff("RIFF", "AVI "), Error::WaveStream,
         "Wave is invalid"},
        {"wave block of 5 bytes", Kind::Wave, Bytes({'R', 'I', 'F', 'F', 0}), Error::Read, read},
    };
    {
        // The chunk announces 16 bytes and 10 follow.
        auto w = RiffStart();
        w.Text("fmt ").U32(16).Fill(10);
        c.push_back({"fmt chunk cut short", Kind::Wave, w.Bytes, Error::Read, read});
    }
    {
        auto w = RiffStart();
        FmtChunk(w, PcmFormat(1, 8000, 8)).Text("data").U32(0xFFFFFFF0).Fill(100);
        c.push_back({"data size far beyond the block", Kind::Wave, w.Bytes, Error::Read, read});
    }
    {
        // This is the largest value the size field can hold, so adding a position to it in 32 bits
        // would wrap round to a small number and hide the overrun.
        auto w = RiffStart();
        w.Text("fmt ").U32(0xFFFFFFFF).Fill(16);
        c.push_back({"fmt size far beyond the block", Kind::Wave, w.Bytes, Error::Read, read});
    }
    return c;
}
} // namespace

TEST(StoredDataFailures, EachFailureHasItsClassAndMessage)
{
    for (const FailureCase& c : FailureCases()) {
        SCOPED_TRACE(c.name);
        // Exceptions not derived from Exception are not caught below; they leave the test body and
        // GoogleTest reports them as a failure.
        try {
            if (c.kind == Kind::Picture) {
                TPicture p;
                p.ReadData(c.block);
            } else {
                TWave w;
                w.ReadData(c.block);
            }
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_TRUE(IsClass(e, c.error)) << typeid(e).name();
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}
