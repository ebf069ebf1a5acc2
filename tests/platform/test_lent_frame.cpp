// The back surface drawn straight into the window's picture: a flip copies nothing, and the
// pixels survive every way the window's memory can go away.
#include "core/Color.h"
#include "pixels/PixelBuffer.h"
#include "platform/Application.h"
#include "platform/DXDraw.h"
#include "platform/DXForm.h"
#include "platform/headless/HeadlessWindow.h"
#include "platform/headless/SimulatedClock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {
// Member order matters: platform takes the addresses of window and clock, and application, form
// and draw each build on the member before them. Destruction runs the other way, so the display
// goes before the window it draws into.
struct LentFrame : ::testing::Test {
    THeadlessWindow window{32};
    TSimulatedClock clock{1000};
    TPlatform platform{&window, &clock, nullptr, nullptr};
    TApplication application{platform};
    TDXForm form{application};
    TDXDraw draw{&form};

    // The size and Loaded come before Show because the first showing opens the display. Each test
    // therefore starts with an open 64 x 48 display.
    LentFrame()
    {
        draw.Width = 64;
        draw.Height = 48;
        draw.Loaded();
        form.Show();
    }

    // Valid only while the display is open: BackSurface is null on a closed one, and this
    // dereferences it unchecked.
    TDirectDrawSurface& Back() { return *draw.BackSurface(); }
    std::uint8_t* BackBits() { return Back().View().Bits; }

    // A picture no fill could give: each pixel its own value.
    void Paint()
    {
        const TPixelView v = Back().View();
        for (int y = 0; y < v.Height; ++y)
            for (int x = 0; x < v.Width; ++x) {
                // The multiplier is odd, so different inputs stay different modulo 2^32. With x
                // below 64, y * 1000 + x is unique too: pixel (3, 2) starts from 2003.
                const std::uint32_t p = static_cast<std::uint32_t>(y * 1000 + x) * 2654435761u;
                std::memcpy(v.Row(y) + 4 * x, &p, 4);
            }
    }
    std::vector<std::uint8_t> Pixels()
    {
        // The view is fetched anew on each call, since address and pitch can change when the
        // surface moves.
        const TPixelView v = Back().View();
        std::vector<std::uint8_t> bytes;
        // Rows are joined without their padding, 4 bytes a pixel, so the result compares directly
        // with window.Frame().
        for (int y = 0; y < v.Height; ++y)
            bytes.insert(bytes.end(), v.Row(y), v.Row(y) + 4 * v.Width);
        return bytes;
    }
};
} // namespace

TEST_F(LentFrame, TheBackSurfaceIsDrawnInTheWindowsPictureAndAFlipCopiesNothing)
{
    ASSERT_TRUE(draw.Initialized());
    ASSERT_TRUE(window.Lent());
    EXPECT_EQ(BackBits(), window.Picture().Bits);
    Paint();
    const std::vector<std::uint8_t> painted = Pixels();
    draw.Flip();
    EXPECT_EQ(window.PresentCount(), 1);
    EXPECT_EQ(BackBits(), window.Picture().Bits);
    EXPECT_EQ(window.Frame(), painted);
}

TEST_F(LentFrame, WhenThePictureMovesTheBackSurfaceKeepsItsPixelsAndMovesInAgainAtTheNextFlip)
{
    Paint();
    const std::vector<std::uint8_t> painted = Pixels();
    // Kept only to compare addresses; the memory behind it may be gone after ReplacePicture.
    std::uint8_t* const before = window.Picture().Bits;

    window.ReplacePicture();
    EXPECT_FALSE(window.Lent());
    EXPECT_NE(BackBits(), before) << "moved out of the memory that goes away";
    // Until the next flip the surface lives in neither the old picture nor the new one.
    EXPECT_NE(BackBits(), window.Picture().Bits);
    EXPECT_EQ(Pixels(), painted);

    draw.Flip(); // copied once, then the surface moves into the new picture
    EXPECT_EQ(window.Frame(), painted);
    ASSERT_TRUE(window.Lent());
    EXPECT_EQ(BackBits(), window.Picture().Bits);
    EXPECT_EQ(Pixels(), painted);
}

TEST_F(LentFrame, AnotherFrameShownOverTheLentPictureDoesNotOverwriteTheBackSurface)
{
    Paint();
    const std::vector<std::uint8_t> painted = Pixels();
    auto other = TPixelBuffer::Make(64, 48, window.DesktopFormat());
    ASSERT_TRUE(other);
    // Padding is filled along with the pixels, and equal bytes everywhere make the expected frame
    // simple: 64 * 48 * 4 = 12288 times 0x5A.
    std::memset(other->Bits(), 0x5A, static_cast<std::size_t>(other->Pitch()) * 48);

    // Presenting foreign pixels writes over the picture, so the back surface has to move out, with
    // its content, before that happens.
    ASSERT_TRUE(window.Present(other->View(0)));
    EXPECT_FALSE(window.Lent());
    EXPECT_EQ(window.Frame(), std::vector<std::uint8_t>(64 * 48 * 4, 0x5A));
    EXPECT_EQ(Pixels(), painted);
}

TEST_F(LentFrame, ClosingTheDisplayOrTheWindowEndsTheLoan)
{
    // Finalize closes the display but leaves the window standing, so Initialize can borrow the
    // picture again. DestroyHandle below takes the window away and closes the display with it.
    draw.Finalize();
    EXPECT_FALSE(window.Lent());

    draw.Initialize();
    ASSERT_TRUE(window.Lent());
    EXPECT_EQ(BackBits(), window.Picture().Bits);
    form.DestroyHandle();
    EXPECT_FALSE(draw.Initialized());
    EXPECT_FALSE(window.Lent());
}

TEST_F(LentFrame, ADisplayInAnotherFormatThanTheWindowKeepsItsOwnMemory)
{
    THeadlessWindow sixteen{16};
    TPlatform p{&sixteen, &clock, nullptr, nullptr};
    TApplication app{p};
    auto other = TPixelBuffer::Make(8, 8, TPixelFormat::Rgb888());
    ASSERT_TRUE(other);
    sixteen.CreateWindow({});
    struct TBorrower final : TFrameBorrower {
        void GiveBackFrame() override { ++Given; }
        int Given = 0;
    } borrower;
    // A refused loan is reported by a view with null Bits, which the borrower has to check before
    // drawing.
    EXPECT_EQ(sixteen.LendFrame(8, 8, TPixelFormat::Rgb888(), borrower).Bits, nullptr);
    const TPixelView lent = sixteen.LendFrame(8, 8, sixteen.DesktopFormat(), borrower);
    EXPECT_NE(lent.Bits, nullptr);
    // 8 pixels of 2 bytes, with no padding needed.
    EXPECT_EQ(lent.Pitch, 16);
    // A second loan to anyone ends the first with a call back.
    TBorrower second;
    EXPECT_NE(sixteen.LendFrame(8, 8, sixteen.DesktopFormat(), second).Bits, nullptr);
    EXPECT_EQ(borrower.Given, 1);
    // A borrower that returns the frame itself gets no call back, so its count stays 0.
    sixteen.ReturnFrame(second);
    EXPECT_FALSE(sixteen.Lent());
    EXPECT_EQ(second.Given, 0);
}

TEST(PixelBufferMove, MovesKeepTheContentAndUnfitMemoryIsRefused)
{
    auto buffer = TPixelBuffer::Make(5, 3, TPixelFormat::Rgb565());
    ASSERT_TRUE(buffer);
    ASSERT_EQ(buffer->Pitch(), 12);
    // Only the 10 pixel bytes of each 12-byte row are set, to 0 through 29, so each byte tells its
    // row and column.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 10; ++x)
            buffer->Bits()[y * 12 + x] = static_cast<std::uint8_t>(y * 10 + x);
    std::uint8_t* const home = buffer->Bits();

    // Memory from the aligned operator new must go back through the matching aligned delete;
    // unique_ptr's default deleter would not do that.
    struct TFreeAligned {
        void operator()(std::uint8_t* p) const { ::operator delete[](p, std::align_val_t(64)); }
    };
    std::unique_ptr<std::uint8_t, TFreeAligned> lent(
        static_cast<std::uint8_t*>(::operator new[](256, std::align_val_t(64))));
    std::memset(lent.get(), 0xEE, 256);

    // A row needs 5 * 2 = 10 bytes, so 9 is one short.
    EXPECT_FALSE(buffer->MoveTo(lent.get(), 9)) << "a pitch shorter than a row";
    EXPECT_FALSE(buffer->MoveTo(lent.get() + 4, 64)) << "not 64-byte aligned";
    EXPECT_FALSE(buffer->MoveTo(nullptr, 64));
    // A refused move leaves the buffer where it was.
    EXPECT_EQ(buffer->Bits(), home);

    ASSERT_TRUE(buffer->MoveTo(lent.get(), 64));
    EXPECT_FALSE(buffer->AtHome());
    EXPECT_EQ(buffer->Bits(), lent.get());
    EXPECT_EQ(buffer->Pitch(), 64);
    EXPECT_EQ(buffer->View(0).Pitch, 64);
    // The move lays rows out at the new pitch: byte 3 of row 2 goes from offset 27 to 131 and
    // still holds 23.
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(lent.get()[y * 64 + x], y * 10 + x);
        EXPECT_EQ(lent.get()[y * 64 + 10], 0xEE) << "bytes past the row are left alone";
    }

    // Byte 3 of row 1, which held 13. After MoveHome the new value must turn up at 12 + 3, showing
    // that the content is copied back and the old home bytes are not simply reused.
    lent.get()[64 + 3] = 99; // drawn while lent
    buffer->MoveHome();
    EXPECT_TRUE(buffer->AtHome());
    EXPECT_EQ(buffer->Bits(), home);
    EXPECT_EQ(buffer->Pitch(), 12);
    EXPECT_EQ(home[12 + 3], 99);
    EXPECT_EQ(home[2 * 12 + 9], 29);
}

TEST(HeadlessFrame, FramePacksRowsWithoutThePicturesPadding)
{
    // Rows of 5 x 3 and 3 x 2 bytes are padded in memory; the frame given out is not.
    for (const TPixelFormat& format : {TPixelFormat::Rgb24(), TPixelFormat::Rgb565()}) {
        THeadlessWindow window(format.BitCount);
        window.CreateWindow({});
        auto frame = TPixelBuffer::Make(5, 3, format);
        ASSERT_TRUE(frame);
        const int rowBytes = 5 * format.BytesPerPixel();
        // Without padding the test would prove nothing, so the pitch must exceed the 15 or 10
        // bytes of a row.
        ASSERT_GT(frame->Pitch(), rowBytes) << format.BitCount;
        std::vector<std::uint8_t> packed;
        for (int y = 0; y < 3; ++y)
            for (int i = 0; i < rowBytes; ++i) {
                // Rows start 40 apart and hold at most 15 bytes, so no value repeats; the largest
                // is 2 * 40 + 14 + 1 = 95, and none is 0.
                const auto value = static_cast<std::uint8_t>(y * 40 + i + 1);
                frame->View(0).Row(y)[i] = value;
                packed.push_back(value);
            }
        ASSERT_TRUE(window.Present(frame->View(0)));
        EXPECT_EQ(window.Frame(), packed) << format.BitCount;
    }
}
