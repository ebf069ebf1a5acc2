/*
 * Keeps the window's picture in one memory buffer that a borrower may draw into directly.
 * LendFrame hands that buffer out, and Present either recognises it and only counts the frame, or
 * copies a foreign frame in. Before the buffer is replaced or overwritten, GiveBack lets the
 * borrower save its pixels. Frame and FrameRGB read the same buffer back.
 */
#include "platform/headless/HeadlessWindow.h"

#include "core/Exception.h"
#include "pixels/Rgb24.h"

#include <iostream>
#include <utility>

TPixelFormat DesktopFormatForDepth(int bitCount)
{
    switch (bitCount) {
    case 16:
        return TPixelFormat::Rgb565();
    case 24:
        return TPixelFormat::Rgb24();
    case 32:
        return TPixelFormat::Rgb888();
    default:
        // Thrown while the window is being constructed, so no window with another depth can exist.
        throw Exception("unsupported desktop depth " + std::to_string(bitCount));
    }
}

THeadlessWindow::THeadlessWindow(int desktopBitCount)
    : format_(DesktopFormatForDepth(desktopBitCount))
{
}

void THeadlessWindow::CreateWindow(const TWindowSettings& settings)
{
    // No picture is allocated yet; the first LendFrame or Present does that.
    settings_ = settings;
    created_ = true;
}

bool THeadlessWindow::PollEvent(TWindowEvent& event)
{
    if (events_.empty())
        return false;
    event = events_.front();
    events_.pop_front();
    return true;
}

void THeadlessWindow::DestroyWindow()
{
    // What was shown stays readable; only the loan ends.
    GiveBack();
    created_ = false;
    visible_ = false;
}

void THeadlessWindow::GiveBack()
{
    // The borrower is cleared before it is called, so a call back into the window from there
    // cannot end the same loan twice.
    if (TFrameBorrower* borrower = std::exchange(borrower_, nullptr))
        borrower->GiveBackFrame();
}

void THeadlessWindow::ReplacePicture()
{
    // Has to come first: the borrower reads its pixels from the old memory, which is freed when
    // the new buffer takes over.
    GiveBack();
    if (!picture_)
        return;
    // New memory showing the same picture, as a real window would after the change.
    const TPixelView old = picture_->View(0);
    std::unique_ptr<TPixelBuffer> moved = TPixelBuffer::Make(old.Width, old.Height, old.Format);
    // Without new memory the old picture stays, though the loan has already ended.
    if (!moved)
        return;
    CopyRows(old, moved->View(0));
    picture_ = std::move(moved);
}

TPixelView THeadlessWindow::LendFrame(int width, int height, const TPixelFormat& format,
                                      TFrameBorrower& borrower)
{
    // Ends any earlier loan, even when the new request is then refused.
    GiveBack();
    if (!created_ || !(format == format_))
        return {};
    // A buffer of the right size is lent again with its previous contents still in it.
    if (!picture_ || picture_->Width() != width || picture_->Height() != height)
        picture_ = TPixelBuffer::Make(width, height, format);
    if (!picture_)
        return {};
    borrower_ = &borrower;
    return picture_->View(0);
}

void THeadlessWindow::ReturnFrame(TFrameBorrower& borrower)
{
    // A former borrower may return late; the check keeps it from ending someone else's loan.
    if (borrower_ == &borrower)
        borrower_ = nullptr;
}

bool THeadlessWindow::Present(const TPixelView& frame)
{
    if (!created_)
        return false;
    // While a loan runs picture_ is set, so the first test guards the second. Matching memory
    // means the pixels are already in place and no copy is needed.
    if (!borrower_ || frame.Bits != picture_->Bits()) {
        // Another frame over the lent memory: the borrower moves out first.
        GiveBack();
        if (!picture_ || picture_->Width() != frame.Width || picture_->Height() != frame.Height ||
            !(picture_->View(0).Format == frame.Format))
            picture_ = TPixelBuffer::Make(frame.Width, frame.Height, frame.Format);
        if (!picture_)
            return false;
        CopyRows(frame, picture_->View(0));
    }
    frameWidth_ = frame.Width;
    frameHeight_ = frame.Height;
    ++presentCount_;
    return true;
}

TPixelView THeadlessWindow::Picture() const
{
    return picture_ ? picture_->View(0) : TPixelView{};
}

std::vector<std::uint8_t> THeadlessWindow::Frame() const
{
    std::vector<std::uint8_t> bytes;
    // LendFrame can create a picture before anything was presented, so the count is checked as
    // well.
    if (!picture_ || presentCount_ == 0)
        return bytes;
    const TPixelView view = picture_->View(0);
    TPixelView packed = view;
    // Drops any padding at the row ends: 3 pixels of 3 bytes give a pitch of 9, whatever the
    // picture's own pitch is.
    packed.Pitch = view.Width * view.Format.BytesPerPixel();
    bytes.resize(static_cast<std::size_t>(packed.Pitch) * static_cast<std::size_t>(view.Height));
    packed.Bits = bytes.data();
    CopyRows(view, packed);
    return bytes;
}

std::vector<std::uint8_t> THeadlessWindow::FrameRGB() const
{
    if (!picture_ || presentCount_ == 0)
        return {};
    return Rgb24FromView(picture_->View(0));
}

void THeadlessWindow::ShowError(std::string_view caption, std::string_view text)
{
    // Only the text is kept, without the caption, and the call returns without waiting for anyone.
    errors_.emplace_back(text);
    std::cerr << caption << ": " << text << '\n';
}
