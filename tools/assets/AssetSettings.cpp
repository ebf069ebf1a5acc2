/*
 * Composes the settings text of a form and its components as nested object blocks. Each helper
 * returns one finished block as a string, and MakeFormSettings joins them in a fixed order. Most
 * blocks are fixed text; the image list is generated from a table, and the input block embeds byte
 * arrays written out as hex. The helpers share no state, but the header opens an object that stays
 * open until the closing end that MakeFormSettings adds after the last component.
 */
#include "tools/assets/AssetMaker.h"

#include <array>
#include <cstdio>
#include <vector>

namespace {
// The keyboard's key assignment table: three key codes per input state, in state order.
std::vector<std::uint8_t> KeyAssigns()
{
    // Zero-filled, so a state or slot not set below is still written, as code 0. The table thus
    // has a fixed size: 36 states x 3 codes x 4 bytes = 432 bytes.
    std::array<std::array<std::int32_t, 3>, 36> codes{};
    codes[0] = {75, 38, 104}; // stUp: K, Up, keypad 8
    codes[1] = {74, 40, 98};  // stDown: J, Down, keypad 2
    codes[2] = {72, 37, 100}; // stLeft: H, Left, keypad 4
    codes[3] = {76, 39, 102}; // stRight: L, Right, keypad 6
    codes[4] = {90, 32, 0};   // stButton1: Z, Space
    codes[5] = {88, 13, 0};   // stButton2: X, Enter
    // Button n sits at index n + 3, as the four directions come first: 9 + 3 = 12.
    codes[12] = {113, 0, 0};  // stButton9: F2
    std::vector<std::uint8_t> bytes;
    // Each code goes out as four bytes, lowest first, whatever the byte order of the host: 104
    // becomes 68 00 00 00.
    for (const auto& state : codes)
        for (std::int32_t code : state)
            for (int shift = 0; shift < 32; shift += 8)
                bytes.push_back(
                    static_cast<std::uint8_t>(static_cast<std::uint32_t>(code) >> shift));
    return bytes;
}

// A binary value in lines of 32 bytes under the property, closed on its last line.
std::string Binary(const std::vector<std::uint8_t>& bytes, const std::string& indent)
{
    // An empty array comes out as {} with no line break.
    std::string out = "{";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // True for byte 0 as well, so the digits start on a line of their own below the brace.
        if (i % 32 == 0)
            out += "\n" + indent;
        // Two digits and the terminating null; a byte never needs more than FF.
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
        out += hex;
    }
    return out + "}";
}

const char* Bool(bool b)
{
    return b ? "True" : "False";
}

// Leaves the Form1 object open, so that the component blocks that follow nest inside it.
std::string FormHeader()
{
    return "// Stored settings of the main form and its seven components, in creation order.\n"
           "// @name is a media block in this folder. Made by `volantis-assets make`.\n"
           "object Form1: TForm1\n"
           "  Left = 353\n"
           "  Top = 189\n"
           "  BorderIcons = []\n"
           "  BorderStyle = bsSingle\n"
           "  Caption = 'Volantis ALPHA !!!'\n"
           "  ClientHeight = 480\n"
           "  ClientWidth = 640\n"
           "  Color = clBtnFace\n"
           "  KeyPreview = False\n"
           "  OnCreate = FormCreate\n"
           "  OnKeyDown = FormKeyDown\n";
}

// Width and Height repeat the form's ClientWidth and ClientHeight; change them together.
std::string DisplaySettings()
{
    return "  object DXDraw: TDXDraw\n"
           "    Left = 0\n"
           "    Top = 0\n"
           "    Width = 640\n"
           "    Height = 480\n"
           "    Align = alClient\n"
           "    AutoInitialize = True\n"
           "    AutoSize = True\n"
           "    Color = clBtnFace\n"
           "    Display.BitCount = 16\n"
           "    Display.FixedBitCount = True\n"
           "    Display.FixedRatio = True\n"
           "    Display.FixedSize = True\n"
           "    Options = [doAllowReboot, doCenter, doFlip, doRetainedMode, doSelectDriver]\n"
           "    OnInitialize = DXDrawInitialize\n"
           "  end\n";
}

// TransparentColor is text because it is written unquoted, either as a colour name or as a decimal
// number.
struct TImageItem {
    const char* Name;
    int PatternWidth, PatternHeight;
    bool SystemMemory, Transparent;
    const char* TransparentColor;
    const char* File;
};

std::string ImageListSettings()
{
    // Numeric colours hold red in the lowest byte, then green, then blue. 10770516 is 84 + 88 x
    // 256 + 164 x 65536, the key colour in entry 0 of MakeFokker's palette; 454139 is likewise
    // 251, 237, 6, the single pixel of MakeSchuss. The clBlack strips rely on their unpainted
    // pixels being written as pure black. A colour changed in the painting code must change here
    // too.
    const TImageItem images[] = {
        {"Himmel", 0, 0, true, false, "clBlack", "himmel.picture"},
        {"Fokker 1 1", 16, 16, false, true, "10770516", "fokker_1_1.picture"},
        {"Schuss", 0, 0, false, false, "454139", "schuss.picture"},
        {"Landschaft Level 3", 0, 0, false, true, "clBlack", "landschaft_level_3.picture"},
        {"Landschaft Level 2", 0, 0, false, true, "clBlack", "landschaft_level_2.picture"},
        {"Landschaft Level 1", 0, 0, false, true, "clBlack", "landschaft_level_1.picture"},
    };
    std::string s = "  object DXImageList: TDXImageList\n"
                    "    DXDraw = DXDraw\n"
                    "    Items = <";
    for (const TImageItem& i : images) {
        // The line break leads each item rather than ending it, so the closing > lands directly
        // behind the last end.
        s += "\n      item\n";
        // The name goes between the quotes unescaped, so it must not contain a quote itself.
        s += std::string("        Name = '") + i.Name + "'\n";
        s += "        PatternHeight = " + std::to_string(i.PatternHeight) + "\n";
        s += "        PatternWidth = " + std::to_string(i.PatternWidth) + "\n";
        s += std::string("        Picture.Data = @") + i.File + "\n";
        s += std::string("        SystemMemory = ") + Bool(i.SystemMemory) + "\n";
        s += std::string("        Transparent = ") + Bool(i.Transparent) + "\n";
        s += std::string("        TransparentColor = ") + i.TransparentColor + "\n";
        s += "      end";
    }
    return s + ">\n"
               "  end\n";
}

std::string TimerSettings()
{
    return "  object DXTimer: TDXTimer\n"
           "    ActiveOnly = True\n"
           "    Enabled = True\n"
           "    Interval = 5\n"
           "    OnTimer = DXTimerTimer\n"
           "  end\n";
}

// The key table fills thirteen full hex lines and a half one; each effect list takes four and a
// half.
std::string InputSettings()
{
    // The force-feedback effect lists are stored but unused: empty lists, 144 zero bytes each.
    const std::vector<std::uint8_t> noEffects(144, 0);
    const std::string indent = "      ";
    return "  object DXInput: TDXInput\n"
           "    ActiveOnly = True\n"
           "    UseDirectInput = True\n"
           "    Keyboard.Enabled = True\n"
           "    Keyboard.BindInputStates = True\n"
           "    Keyboard.ForceFeedback = False\n"
           "    Keyboard.Assigns = " +
           Binary(KeyAssigns(), indent) +
           "\n"
           "    Joystick.Enabled = True\n"
           "    Joystick.BindInputStates = True\n"
           "    Joystick.ForceFeedback = False\n"
           "    Joystick.AutoCenter = True\n"
           "    Joystick.DeadZoneX = 50\n"
           "    Joystick.DeadZoneY = 50\n"
           "    Joystick.DeadZoneZ = 50\n"
           "    Joystick.RangeX = 1000\n"
           "    Joystick.RangeY = 1000\n"
           "    Joystick.RangeZ = 1000\n"
           "    Joystick.ID = 0\n"
           "    Mouse.Enabled = False\n"
           "    Mouse.BindInputStates = False\n"
           "    Mouse.ForceFeedback = False\n"
           "    Keyboard.Effects.Effects = " +
           Binary(noEffects, indent) +
           "\n    Joystick.Effects.Effects = " + Binary(noEffects, indent) +
           "\n    Mouse.Effects.Effects = " + Binary(noEffects, indent) +
           "\n"
           "  end\n";
}

std::string SpriteEngineSettings()
{
    return "  object DXSpriteEngine: TDXSpriteEngine\n"
           "    DXDraw = DXDraw\n"
           "  end\n";
}

// Only motor is looped: its samples are built to join end to start, while mg fades out to silence.
// Both file names must match those in MakeAssets.
std::string WaveListSettings()
{
    return "  object DXWaveList1: TDXWaveList\n"
           "    DXSound = DXSound\n"
           "    Items = <\n"
           "      item\n"
           "        Name = 'mg'\n"
           "        Looped = False\n"
           "        MaxPlayingCount = 0\n"
           "        Wave.WAVE = @mg.wave\n"
           "      end\n"
           "      item\n"
           "        Name = 'motor'\n"
           "        Looped = True\n"
           "        MaxPlayingCount = 0\n"
           "        Wave.WAVE = @motor.wave\n"
           "      end>\n"
           "  end\n";
}

// DXWaveList1 refers to this object by name before it appears in the text, so renaming it means
// changing that block as well.
std::string SoundSettings()
{
    return "  object DXSound: TDXSound\n"
           "    AutoInitialize = True\n"
           "    Options = []\n"
           "  end\n";
}
} // namespace

std::string MakeFormSettings()
{
    // The form, then its components in creation order, then the form's end.
    return FormHeader() + DisplaySettings() + ImageListSettings() + TimerSettings() +
           InputSettings() + SpriteEngineSettings() + WaveListSettings() + SoundSettings() +
           "end\n";
}
