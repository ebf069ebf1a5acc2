// Letters by their label: the layout's keycode names letters, the place names every other key.
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlKeyMap.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <map>

TEST(SdlKeyMap, LettersByLabelOtherKeysByPlace)
{
    struct Case {
        const char* Name;
        int Scancode, Keycode, Code;
    };
    const Case cases[] = {
        {"US A", SDL_SCANCODE_A, 'a', 'A'},
        {"German Z on the US Y place", SDL_SCANCODE_Y, 'z', 'Z'},
        {"German Y on the US Z place", SDL_SCANCODE_Z, 'y', 'Y'},
        {"French A on the US Q place", SDL_SCANCODE_Q, 'a', 'A'},
        {"French M on the US semicolon place", SDL_SCANCODE_SEMICOLON, 'm', 'M'},
        {"French comma on the US M place", SDL_SCANCODE_M, ',', 0xBC},
        {"Russian letter keeps the place", SDL_SCANCODE_F, 0x0430, 'F'},
        {"no keycode known keeps the place", SDL_SCANCODE_H, 0, 'H'},
        {"German o-umlaut stays positional", SDL_SCANCODE_SEMICOLON, 0xF6, 0xBA},
        {"digit by place", SDL_SCANCODE_1, '&', '1'},
        {"arrow", SDL_SCANCODE_LEFT, SDLK_LEFT, 0x25},
        {"keypad 4", SDL_SCANCODE_KP_4, SDLK_KP_4, 0x64},
        {"keypad plus", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, 0x6B},
        {"space", SDL_SCANCODE_SPACE, ' ', 0x20},
        {"escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0x1B},
        {"left shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 0xA0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(VirtualKeyFromKey(c.Scancode, c.Keycode), c.Code);
    }
}

TEST(SdlKeyMap, KeyboardStateFollowsTheLayout)
{
    // A German layout: Y and Z swapped. Holding the key on the US Y place (labelled Z there)
    // and the left arrow gives 'Z' (the game's fire key) and the arrow.
    const std::map<int, int> german = {{SDL_SCANCODE_Y, 'z'}, {SDL_SCANCODE_Z, 'y'}};
    std::array<std::uint8_t, SDL_NUM_SCANCODES> state{};
    state[SDL_SCANCODE_Y] = 1;
    state[SDL_SCANCODE_LEFT] = 1;
    std::array<std::uint8_t, 256> flags{};
    KeyFlagsFromScancodes(state.data(), static_cast<int>(state.size()), flags, [&](int sc) {
        const auto it = german.find(sc);
        return it == german.end() ? 0 : it->second;
    });
    EXPECT_EQ(flags['Z'], 0x80);
    EXPECT_EQ(flags['Y'], 0);
    EXPECT_EQ(flags[0x25], 0x80);
}

TEST(SdlKeyMap, KeyNamesNameKeysAKeyboardCanHave)
{
    struct Case {
        const char* Name;
        std::int32_t Key;
    };
    const Case cases[] = {
        {"Left", SDLK_LEFT},      {"keypad 4", SDLK_KP_4}, {"Z", 'z'},
        {"\xC3\xA9", 0xE9},       // é, on French keys
        {"\xD0\xB6", 0x436},      // Cyrillic zhe
        {"\xE2\x82\xAC", 0x20AC}, // the euro sign
        {"Nothing", 0},           // a name SDL does not know
        {"\xF0\x9F\x98\x80", 0},  // an emoji
        {"\xE2\x80\x8B", 0},      // a zero-width space
        {"\xC2\xA0", 0},          // a no-break space
        {"\xEF\xBB\xBF", 0},      // a byte-order mark
        {"\xE2\x81\x9F", 0},      // a medium mathematical space
        {"\xEF\xB7\x90", 0},      // a noncharacter
        {"\xE2\x80\x90", 0x2010}, // a hyphen, beside the invisible ones
        {"\xEE\x80\x80", 0},      // private use
        {"\xEF\xBF\xBD", 0},      // the replacement character
        {"\xF3\xA0\x80\x81", 0},  // a tag
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyFromName(c.Name), c.Key) << c.Name;
}
