/*
 * Carries calls both ways between the game and the JavaScript of its page. Outward, most calls go
 * through Tell, which looks up a function by name on the page's object, while pictures are handed
 * over as views of the program's memory. Inward, the page calls the exported volantis_page
 * functions, which run callbacks stored earlier by the Offer functions or store the picture's room
 * for PagePictureArea.
 */
#include "platform/web/BrowserPage.h"

#include <SDL.h>
#include <emscripten.h>

#include <map>
#include <string>
#include <utility>

namespace {
// The page defines Module.volantisPage (index.html); without it (a bare build) nothing is shown.
void Tell(const char* what, std::string_view a, std::string_view b)
{
    // A string_view need not end in a NUL, which UTF8ToString reads up to; these copies add it and
    // live until the script has run.
    const std::string first(a), second(b);
    EM_ASM(
        {
            const page = Module['volantisPage'];
            if (page && page[UTF8ToString($0)])
                page[UTF8ToString($0)](UTF8ToString($1), UTF8ToString($2));
        },
        what, first.c_str(), second.c_str());
}
} // namespace

void TellPage(TPageState state, std::string_view text)
{
    // These names must match the page's functions: Tell skips an unknown one silently.
    const char* name = state == TPageState::Running ? "running"
                       : state == TPageState::Ended ? "ended"
                                                    : "failed";
    Tell(name, text, {});
}

void ShowPageError(std::string_view caption, std::string_view text)
{
    Tell("errorBox", caption, text);
}

void SetPageTitle(std::string_view title)
{
    Tell("title", title, {});
}

void TellPageTicks(std::int64_t ticks)
{
    Tell("tick", std::to_string(ticks), {});
}

void RecordInPage(std::string_view list, std::string_view line)
{
    Tell("record", list, line);
}

void KeepKeysOnCanvas()
{
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
}

namespace {
std::function<std::string()>& Recording()
{
    static std::function<std::string()> recording;
    return recording;
}
} // namespace

void OfferPageRecording(std::function<std::string()> recording)
{
    // A later offer replaces the earlier one, and an empty function withdraws it.
    Recording() = std::move(recording);
}

// The text stays valid until the next call; the page copies it at once.
extern "C" EMSCRIPTEN_KEEPALIVE const char* volantis_page_recording()
{
    static std::string text;
    // The first call fetches the stored function and the second runs it; calling an empty
    // std::function would throw, hence the test.
    text = Recording() ? Recording()() : std::string();
    return text.c_str();
}

namespace {
std::map<std::string, std::function<int()>, std::less<>>& Commands()
{
    static std::map<std::string, std::function<int()>, std::less<>> commands;
    return commands;
}
} // namespace

void OfferPageCommand(std::string_view name, std::function<int()> command)
{
    Commands()[std::string(name)] = std::move(command);
}

// -1 for a command the game does not offer (yet, or in this mode).
extern "C" EMSCRIPTEN_KEEPALIVE int volantis_page_command(const char* name)
{
    // The map's std::less<> lets a string_view be looked up without building a string.
    const auto found = Commands().find(std::string_view(name ? name : ""));
    // A command should not itself return -1, which the page could not tell from a missing one.
    return found == Commands().end() ? -1 : found->second();
}

namespace {
std::map<std::string, std::function<std::string(std::string_view)>, std::less<>>& Questions()
{
    // Built on first use, so an offer made by another file's static initialiser finds the map
    // ready.
    static std::map<std::string, std::function<std::string(std::string_view)>, std::less<>>
        questions;
    return questions;
}
} // namespace

void OfferPageQuestion(std::string_view name, std::function<std::string(std::string_view)> answer)
{
    Questions()[std::string(name)] = std::move(answer);
}

// The answer stays valid until the next call; the page copies it at once.
extern "C" EMSCRIPTEN_KEEPALIVE const char* volantis_page_ask(const char* name, const char* text)
{
    static std::string answer;
    const auto found = Questions().find(std::string_view(name ? name : ""));
    // Assigning here may free the text handed out by the previous call. A null text reaches the
    // callback as an empty one.
    answer = found == Questions().end() ? std::string() : found->second(text ? text : "");
    return answer.c_str();
}

void GivePageScreenshot(const std::uint8_t* rgb, int width, int height)
{
    // The page gets a view, not a copy, so it must take the bytes before returning; a 2 x 2
    // picture spans 12.
    EM_ASM(
        {
            const page = Module['volantisPage'];
            if (page && page['savePicture'])
                page['savePicture'](HEAPU8.subarray($0, $0 + $1 * $2 * 3), $1, $2);
        },
        rgb, width, height);
}

namespace {
TPageArea& PictureArea()
{
    static TPageArea area;
    return area;
}
} // namespace

TPageArea PagePictureArea()
{
    return PictureArea();
}

// Sizes beyond any screen are the page's mistake: taken as none.
extern "C" EMSCRIPTEN_KEEPALIVE void volantis_page_picture_area(int width, int height)
{
    constexpr int Largest = 16384;
    // One bad side discards both: 800 x 0 is stored as 0 x 0, not clamped.
    const bool sound = width > 0 && height > 0 && width <= Largest && height <= Largest;
    PictureArea() = sound ? TPageArea{width, height} : TPageArea{};
}

void ShowPagePicture(const std::uint8_t* rgba, int width, int height)
{
    // putImageData copies the pixels before returning, so the caller may then reuse its buffer.
    // Both sides must be above zero, since ImageData throws otherwise.
    EM_ASM(
        {
            const canvas = Module['canvas'];
            if (!canvas)
                return;
            if (canvas.width != $1 || canvas.height != $2) {
                // Setting a canvas's size clears it even when the value is unchanged, so this is
                // done only on a real change.
                canvas.width = $1;
                canvas.height = $2;
            }
            const pixels = new Uint8ClampedArray(HEAPU8.buffer, $0, $1 * $2 * 4);
            canvas.getContext('2d').putImageData(new ImageData(pixels, $1, $2), 0, 0);
        },
        rgba, width, height);
}
