#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The fixed English (and a few German) message texts of the whole system, in one place.
// Texts with %s or %d are filled by FormatMessage; the words that fill %s live here too.
namespace Msg {
inline constexpr std::string_view ListIndexError = "Index of the list exceeds the range. (%d)";
inline constexpr std::string_view ListIndexMaximum = "Der Index der Liste \xC3\xBC"
                                                     "berschreitet das Maximum (%d)";
inline constexpr std::string_view ImageNotFound = "Image '%s' not found";
inline constexpr std::string_view WaveNotFound = "Wave '%s' not found";
inline constexpr std::string_view CannotInitialized = "%s cannot be initialized";
inline constexpr std::string_view CannotMade = "%s cannot be made";
inline constexpr std::string_view CannotLock = "%s cannot be locked";
inline constexpr std::string_view NotMade = "%s not made";
inline constexpr std::string_view DLLNotLoaded = "%s not loaded";
inline constexpr std::string_view FormNotFound = "Form not found";
inline constexpr std::string_view InvalidKeyAssigns =
    "Key assignment table must be 432 bytes, not %d";
inline constexpr std::string_view SinceDirectX6 = "Necessary since DirectX 6";
inline constexpr std::string_view NoCanvas = "Leinwand/Bild erlaubt kein Zeichnen";
inline constexpr std::string_view InvalidDIB = "DIB is invalid";
inline constexpr std::string_view InvalidDIBBitCount = "Bitcount in invalid (%d)";
inline constexpr std::string_view InvalidDIBPixelFormat = "PixelFormat in invalid";
inline constexpr std::string_view InvalidWave = "Wave is invalid";
inline constexpr std::string_view StreamRead = "Stream read error";
inline constexpr std::string_view SpriteWithoutParent = "Sprite has no parent to own it";

// Errors in the main form's settings text: "line %d: %s" with one of the texts after it.
inline constexpr std::string_view SettingsLine = "line %d: %s";
inline constexpr std::string_view SettingsUnexpectedChar = "unexpected character %s";
inline constexpr std::string_view SettingsExpected = "expected %s";
inline constexpr std::string_view SettingsOpenString = "string not closed on its line";
inline constexpr std::string_view SettingsNumberRange = "number out of range";
inline constexpr std::string_view SettingsOddHex = "binary value with an odd number of hex digits";
inline constexpr std::string_view SettingsTooDeep = "objects or collections nested too deep";
inline constexpr std::string_view SettingsTooLarge = "settings text larger than %d bytes";
inline constexpr std::string_view SettingsAfterEnd = "text after the last end";

// Words that fill %s.
inline constexpr std::string_view DirectDraw = "DirectDraw";
inline constexpr std::string_view DirectSound = "DirectSound";
inline constexpr std::string_view DSoundDll = "DSound.dll";
inline constexpr std::string_view PrimarySurface = "Primary Surface";
inline constexpr std::string_view Surface = "Surface";
inline constexpr std::string_view DIB = "DIB";
inline constexpr std::string_view SoundBuffer = "Sound Buffer";
inline constexpr std::string_view IDirectSoundBuffer = "IDirectSoundBuffer";
inline constexpr std::string_view PictureCollectionClass = "TPictureCollection";
} // namespace Msg

// The first %s or %d of pattern replaced by the argument.
std::string FormatMessage(std::string_view pattern, std::string_view arg);
std::string FormatMessage(std::string_view pattern, std::int64_t arg);
