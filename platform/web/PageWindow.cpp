/*
 * Wraps the real window, passing the page its title and errors and filtering events during
 * scripted runs.
 */
#include "platform/web/PageWindow.h"

#include "platform/web/BrowserPage.h"

void TPageWindow::CreateWindow(const TWindowSettings& settings)
{
    window_.CreateWindow(settings);
    SetPageTitle(settings.Caption);
}

bool TPageWindow::PollEvent(TWindowEvent& event)
{
    // Events held back are still taken off the queue, so false means it is empty.
    while (window_.PollEvent(event))
        if (!Scripted || event.Type == TWindowEvent::Kind::Close ||
            event.Type == TWindowEvent::Kind::Expose)
            return true;
    return false;
}

bool TPageWindow::Present(const TPixelView& frame)
{
    if (OnPresent)
        OnPresent(frame);
    return window_.Present(frame);
}

void TPageWindow::ShowError(std::string_view caption, std::string_view text)
{
    ShowPageError(caption, text);
}
