#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// What the page around the game is told. The page (index.html) shows it to the player; tests
// read the same state.
enum class TPageState {
    Running, // the game's first frame is up
    Ended,   // the game closed its window
    Failed,  // the game stopped with an error: the text says why
};
void TellPage(TPageState state, std::string_view text = {});
// An error box: shown in the page over the game, which goes on.
void ShowPageError(std::string_view caption, std::string_view text);
// The window's title as the page's title.
void SetPageTitle(std::string_view title);
// How many ticks the game has run, for the page and its tests.
void TellPageTicks(std::int64_t ticks);
// One line of a run's record for the page (a replay's frame hashes, the trace): kept in the
// page's list of that name, which its tests read.
void RecordInPage(std::string_view list, std::string_view line);

// Keys go to the game only while its canvas has the focus, so arrows and Space scroll the page
// elsewhere; called before the window is made.
void KeepKeysOnCanvas();

// What the page gets when it asks for the flight's recording (`volantis_page_recording`): the
// input script of the flight so far, in --record's format.
void OfferPageRecording(std::function<std::string()> recording);

// A command of the page's toolbar (`volantis_page_command`): pause, pause-on, pause-off,
// paused (asks only), screenshot. Each gives back a number for the page (the pause: 1 when
// paused).
void OfferPageCommand(std::string_view name, std::function<int()> command);

// A question the page may ask with a text, before the game starts as after
// (`volantis_page_ask(name, text)`, an empty answer for a question not offered). Offered before
// main runs (a static initialiser), the page can ask it before the click that starts the game.
void OfferPageQuestion(std::string_view name, std::function<std::string(std::string_view)> answer);

// The room the page gives the picture, in device pixels (`volantis_page_picture_area(w, h)`,
// told again at every change of the page's layout): 0 x 0 until the page tells.
struct TPageArea {
    int Width = 0, Height = 0;
    friend constexpr bool operator==(const TPageArea&, const TPageArea&) = default;
};
TPageArea PagePictureArea();
// A picture for the page's canvas, which takes its size: 8-bit R, G, B, A, rows top-down
// without gaps.
void ShowPagePicture(const std::uint8_t* rgba, int width, int height);

// A screenshot for the page to save as a PNG file: the frame's pixels as 8-bit R, G, B triples,
// rows top-down without gaps.
void GivePageScreenshot(const std::uint8_t* rgb, int width, int height);
