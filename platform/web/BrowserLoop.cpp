#include "platform/web/BrowserLoop.h"

#include <emscripten.h>

#include <utility>

namespace {
std::function<bool()>& Frame()
{
    static std::function<bool()> frame;
    return frame;
}

void CallFrame()
{
    if (!Frame()())
        emscripten_cancel_main_loop();
}
} // namespace

void StartBrowserLoop(std::function<bool()> frame)
{
    Frame() = std::move(frame);
    // 0 frames per second: the browser's own animation callback paces the calls. Not an
    // infinite loop: the caller's frame returns and the objects it set up stay where they are.
    emscripten_set_main_loop(CallFrame, 0, 0);
}
