// The player's keys on SDL: the game's default keys report exactly what the keys reported before
// there were bindings, keys of the player's choosing take the place of the game's own, and the
// window's fullscreen keys and key messages follow them.
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlKeyBindings.h"
#include "platform/sdl/SdlKeyMap.h"
#include "run/PlayerSettings.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {
// The keycodes of a US keyboard; layout is a map of places whose label differs.
int UsKeycode(int scancode)
{
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return 'a' + (scancode - SDL_SCANCODE_A);
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return '1' + (scancode - SDL_SCANCODE_1);
    switch (scancode) {
    case SDL_SCANCODE_0:
        return '0';
    case SDL_SCANCODE_SPACE:
        return ' ';
    case SDL_SCANCODE_RETURN:
        return '\r';
    case SDL_SCANCODE_ESCAPE:
        return 27;
    case SDL_SCANCODE_MINUS:
        return '-';
    case SDL_SCANCODE_EQUALS:
        return '=';
    case SDL_SCANCODE_COMMA:
        return ',';
    default:
        return SDL_SCANCODE_TO_KEYCODE(scancode);
    }
}

struct TKeyboardLayout {
    std::map<int, int> Labels; // scancode -> keycode where it differs from a US keyboard
    int operator()(int scancode) const
    {
        const auto it = Labels.find(scancode);
        return it != Labels.end() ? it->second : UsKeycode(scancode);
    }
};

std::vector<int> Down(const TSdlKeyBindings& keys, const std::vector<int>& scancodes,
                      const TKeyboardLayout& layout = {})
{
    std::array<std::uint8_t, SDL_NUM_SCANCODES> state{};
    for (int sc : scancodes)
        state[static_cast<std::size_t>(sc)] = 1;
    std::array<std::uint8_t, 256> flags;
    flags.fill(0x55);
    keys.KeyFlags(state.data(), static_cast<int>(state.size()), flags, layout);
    std::vector<int> codes;
    for (int code = 0; code < 256; ++code) {
        EXPECT_TRUE(flags[static_cast<std::size_t>(code)] == 0 ||
                    flags[static_cast<std::size_t>(code)] == 0x80);
        if (flags[static_cast<std::size_t>(code)])
            codes.push_back(code);
    }
    return codes;
}

// The settings file's text over the defaults, with SDL's key names; no problem expected.
TSdlKeyBindings Keys(const std::string& text)
{
    std::vector<TSettingsProblem> problems;
    const TPlayerSettings settings = ReadPlayerSettings(text, KeyFromName, problems);
    EXPECT_TRUE(problems.empty()) << problems.front().Text;
    return TSdlKeyBindings(settings.Keys);
}
} // namespace

TEST(SdlKeyBindings, EveryDefaultKeyNameIsSdls)
{
    for (int a = 0; a < KeyActionCount; ++a) {
        const auto action = static_cast<TKeyAction>(a);
        std::vector<TSettingsProblem> problems;
        const std::string line =
            std::string(ActionSettingName(action)) + " = " + std::string(DefaultActionKeys(action));
        const TPlayerSettings settings = ReadPlayerSettings(line, KeyFromName, problems);
        EXPECT_TRUE(problems.empty()) << line;
        EXPECT_EQ(settings.Keys[ActionIndex(action)].Keys,
                  DefaultPlayerSettings(KeyFromName).Keys[ActionIndex(action)].Keys);
        EXPECT_FALSE(settings.Keys[ActionIndex(action)].Keys.empty()) << line;
    }
}

TEST(SdlKeyBindings, DefaultsReportWhatEachKeyReportedBefore)
{
    const TSdlKeyBindings game(DefaultPlayerSettings(KeyFromName).Keys);
    const TSdlKeyBindings unbound;
    // Only the speed keys of keyboards without a keypad are new.
    const std::map<int, std::vector<int>> added = {
        {SDL_SCANCODE_PAGEDOWN, {109}},
        {SDL_SCANCODE_PAGEUP, {107}},
        {SDL_SCANCODE_MINUS, {109}},
        {SDL_SCANCODE_EQUALS, {107}},
    };
    int checked = 0;
    for (int sc = 1; sc < SDL_NUM_SCANCODES; ++sc) {
        const auto it = added.find(sc);
        EXPECT_EQ(Down(game, {sc}), it != added.end() ? it->second : Down(unbound, {sc}))
            << SDL_GetScancodeName(static_cast<SDL_Scancode>(sc));
        ++checked;
    }
    EXPECT_EQ(checked, SDL_NUM_SCANCODES - 1);
    // The keys the game reads, by name, as before.
    EXPECT_EQ(Down(game, {SDL_SCANCODE_LEFT, SDL_SCANCODE_H, SDL_SCANCODE_KP_4}),
              (std::vector<int>{37, 72, 100}));
    EXPECT_EQ(Down(game, {SDL_SCANCODE_SPACE, SDL_SCANCODE_Z, SDL_SCANCODE_KP_MINUS,
                          SDL_SCANCODE_KP_PLUS}),
              (std::vector<int>{32, 90, 107, 109}));
    // A German keyboard: Z where a US one has Y, + where it has ], - where it has /.
    const TKeyboardLayout german{{{SDL_SCANCODE_Y, 'z'},
                                  {SDL_SCANCODE_Z, 'y'},
                                  {SDL_SCANCODE_RIGHTBRACKET, '+'},
                                  {SDL_SCANCODE_SLASH, '-'},
                                  {SDL_SCANCODE_MINUS, 223},
                                  {SDL_SCANCODE_EQUALS, 180}}};
    EXPECT_EQ(Down(game, {SDL_SCANCODE_Y}, german), std::vector<int>{90});
    EXPECT_EQ(Down(game, {SDL_SCANCODE_RIGHTBRACKET}, german), std::vector<int>{107});
    EXPECT_EQ(Down(game, {SDL_SCANCODE_SLASH}, german), std::vector<int>{109});
    EXPECT_EQ(Down(game, {SDL_SCANCODE_EQUALS}, german), std::vector<int>{0xBB});
}

TEST(SdlKeyBindings, ChosenKeysTakeThePlaceOfTheGamesOwn)
{
    const TSdlKeyBindings keys = Keys("fire = F, Return\n"
                                      "turn-anticlockwise = A, Keypad 4\n"
                                      "speed-up = Right Shift\n"
                                      "quit = Q, Alt+X\n");
    struct Case {
        std::vector<int> Scancodes;
        std::vector<int> Codes;
    };
    const Case cases[] = {
        {{SDL_SCANCODE_F}, {32}},           // fire reports Space
        {{SDL_SCANCODE_RETURN}, {32}},      // Enter, not its own 13, while it fires
        {{SDL_SCANCODE_SPACE}, {}},         // no longer a fire key: nothing
        {{SDL_SCANCODE_Z}, {}},             //
        {{SDL_SCANCODE_A}, {37}},           // turns as Left arrow
        {{SDL_SCANCODE_KP_4}, {100}},       // still chosen: its own code
        {{SDL_SCANCODE_H}, {}},             // dropped
        {{SDL_SCANCODE_LEFT}, {}},          //
        {{SDL_SCANCODE_RIGHT}, {39}},       // untouched actions keep their keys
        {{SDL_SCANCODE_RSHIFT}, {107}},     // no generic Shift for a speed key
        {{SDL_SCANCODE_LSHIFT}, {16, 160}}, // other keys as ever
        {{SDL_SCANCODE_K}, {75}},           //
        {{SDL_SCANCODE_Q}, {27}},           // quits as Escape
        {{SDL_SCANCODE_ESCAPE}, {}},        //
        {{SDL_SCANCODE_X}, {88}},           // Alt+X is for the key message only
        {{SDL_SCANCODE_F, SDL_SCANCODE_A}, {32, 37}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Down(keys, c.Scancodes), c.Codes)
            << SDL_GetScancodeName(static_cast<SDL_Scancode>(c.Scancodes[0]));
    EXPECT_EQ(Down(keys, {}), std::vector<int>{});
    // Key messages: the form quits on 27.
    EXPECT_EQ(keys.EventKey(SDL_SCANCODE_Q, 'q', false), 27);
    EXPECT_EQ(keys.EventKey(SDL_SCANCODE_ESCAPE, 27, false), 0);
    EXPECT_EQ(keys.EventKey(SDL_SCANCODE_X, 'x', true), 27);
    EXPECT_EQ(keys.EventKey(SDL_SCANCODE_X, 'x', false), 'X');
    EXPECT_EQ(keys.EventKey(SDL_SCANCODE_F, 'f', false), 32);
    EXPECT_EQ(keys.EventKey(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, false), 16);
    EXPECT_EQ(keys.EventKey(SDL_SCANCODE_K, 'k', true), 'K');
}

TEST(SdlKeyBindings, KeysOfBothActions)
{
    // One key for two actions reports both; the comma key is named Comma.
    const TSdlKeyBindings keys = Keys("fire = Comma\nspeed-up = comma, Keypad +");
    EXPECT_EQ(Down(keys, {SDL_SCANCODE_COMMA}), (std::vector<int>{32, 107}));
    EXPECT_EQ(Down(keys, {SDL_SCANCODE_KP_PLUS}), std::vector<int>{107});
    // Named by place: keypad minus whatever its label under the layout.
    const TSdlKeyBindings placed = Keys("speed-down = Keypad -");
    EXPECT_EQ(
        Down(placed, {SDL_SCANCODE_KP_MINUS}, TKeyboardLayout{{{SDL_SCANCODE_KP_MINUS, '-'}}}),
        std::vector<int>{109});
    // An action left without keys: its keys report nothing.
    const TSdlKeyBindings none = Keys("fire =");
    EXPECT_EQ(Down(none, {SDL_SCANCODE_SPACE, SDL_SCANCODE_Z}), std::vector<int>{});
}

TEST(SdlKeyBindings, AKeyThatAlsoQuitsQuits)
{
    const TSdlKeyBindings keys = Keys("fire = Q, Space\nquit = Q, Alt+Space");
    EXPECT_EQ(Down(keys, {SDL_SCANCODE_Q}), (std::vector<int>{27, 32})); // held: both
    EXPECT_EQ(keys.EventKey(SDL_SCANCODE_Q, 'q', false), 27);            // pressed: it quits
    EXPECT_EQ(keys.EventKey(SDL_SCANCODE_SPACE, ' ', false), 32);
    EXPECT_EQ(keys.EventKey(SDL_SCANCODE_SPACE, ' ', true), 27);
}

TEST(SdlKeyBindings, FullscreenKeys)
{
    struct Case {
        int Scancode, Keycode;
        bool Alt, Unbound, Default, Chosen;
    };
    const TSdlKeyBindings unbound;
    const TSdlKeyBindings game(DefaultPlayerSettings(KeyFromName).Keys);
    const TSdlKeyBindings chosen = Keys("toggle-fullscreen = F, Alt+F12");
    for (const Case c : {
             Case{SDL_SCANCODE_F11, SDLK_F11, false, true, true, false},
             Case{SDL_SCANCODE_F11, SDLK_F11, true, true, true, false},
             Case{SDL_SCANCODE_RETURN, SDLK_RETURN, false, false, false, false},
             Case{SDL_SCANCODE_RETURN, SDLK_RETURN, true, true, true, false},
             Case{SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, true, true, true, false},
             Case{SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, false, false, false, false},
             Case{SDL_SCANCODE_F, 'f', false, false, false, true},
             Case{SDL_SCANCODE_F12, SDLK_F12, false, false, false, false},
             Case{SDL_SCANCODE_F12, SDLK_F12, true, false, false, true},
         }) {
        const std::string what =
            std::string(SDL_GetScancodeName(static_cast<SDL_Scancode>(c.Scancode))) +
            (c.Alt ? " with Alt" : "");
        EXPECT_EQ(unbound.TogglesFullscreen(c.Scancode, c.Keycode, c.Alt), c.Unbound) << what;
        EXPECT_EQ(game.TogglesFullscreen(c.Scancode, c.Keycode, c.Alt), c.Default) << what;
        EXPECT_EQ(chosen.TogglesFullscreen(c.Scancode, c.Keycode, c.Alt), c.Chosen) << what;
    }
}
