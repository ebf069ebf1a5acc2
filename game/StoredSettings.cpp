/*
 * Turns a parsed settings tree into assignments on the main form and its components.
 * LoadForm1Settings creates a TLoader, whose Load walks the tree: the form's properties, then each
 * child object matched by name and class to a component the form holds, then the queued fixups
 * that join components. Each property runs through a chain of name tests to a typed reader such as
 * Int, Bool or Set, which checks the stored kind and converts the value or throws by way of Fail.
 * Settings take effect as they are read, so a throw part way leaves the earlier ones in place.
 */
#include "game/StoredSettings.h"

#include "game/Form1.h"
#include "media/SettingsReader.h"

#include <map>
#include <string>
#include <vector>

namespace {
// Being noreturn lets the value-returning readers end in a call to Fail with no return after it.
// The message starts with the property's name, as in 'Interval': an integer is expected.
[[noreturn]] void Fail(const TSettingsProperty& p, const std::string& what)
{
    ThrowSettingsError(p.Line, "'" + p.Name + "': " + what);
}

// Both bounds are inclusive. The stored value has 64 bits, and the default bounds keep the
// callers' casts to a 32-bit integer lossless; a caller that passes its own bounds must keep them
// within its target type.
std::int64_t Int(const TSettingsProperty& p, std::int64_t lo = INT32_MIN,
                 std::int64_t hi = INT32_MAX)
{
    const auto* v = std::get_if<std::int64_t>(&p.Value);
    if (!v)
        Fail(p, "an integer is expected");
    if (*v < lo || *v > hi)
        Fail(p, "the value is out of range");
    return *v;
}

// The result refers into the property, so it is valid only while the settings tree exists. Names
// and quoted strings are separate kinds: a bare True passes here, a quoted one does not.
const std::string& Ident(const TSettingsProperty& p)
{
    const auto* v = std::get_if<TSettingsIdent>(&p.Value);
    if (!v)
        Fail(p, "a name is expected");
    return v->Name;
}

// The match is exact, so a lower-case "true" throws.
bool Bool(const TSettingsProperty& p)
{
    const std::string& name = Ident(p);
    if (name == "True")
        return true;
    if (name == "False")
        return false;
    Fail(p, "True or False is expected");
}

const std::string& String(const TSettingsProperty& p)
{
    const auto* v = std::get_if<std::string>(&p.Value);
    if (!v)
        Fail(p, "a quoted string is expected");
    return *v;
}

// Hands out the bytes held in the property, not a copy.
const std::vector<std::uint8_t>& Binary(const TSettingsProperty& p)
{
    const auto* v = std::get_if<TSettingsBinary>(&p.Value);
    if (!v)
        Fail(p, "binary data is expected");
    return v->Bytes;
}

// Accepts a number or one of the four names below. The upper bound is raised to UINT32_MAX so that
// a value such as 0xFF000000 (4278190080), which Int's default bounds would refuse, still passes.
TColor Color(const TSettingsProperty& p)
{
    if (std::holds_alternative<std::int64_t>(p.Value))
        return static_cast<TColor>(Int(p, INT32_MIN, UINT32_MAX));
    static const std::map<std::string, TColor> names = {{"clBlack", clBlack},
                                                        {"clRed", clRed},
                                                        {"clBtnFace", clBtnFace},
                                                        {"clWhite", RGBColor(255, 255, 255)}};
    // A value that is neither a number nor a name already fails in Ident.
    auto it = names.find(Ident(p));
    if (it == names.end())
        Fail(p, "unknown colour");
    return it->second;
}

// A set of enumeration names as bits, bit n for the name at position n.
std::uint32_t Set(const TSettingsProperty& p, const std::vector<std::string_view>& names)
{
    const auto* v = std::get_if<TSettingsSet>(&p.Value);
    if (!v)
        Fail(p, "a set is expected");
    std::uint32_t bits = 0;
    // With the names soGlobalFocus, soStickyFocus and soExclusive, a stored set of the first and
    // third gives 1 | 4 = 5. An empty set gives 0. The order of the names fixes the bits, so
    // reordering a caller's list changes the result.
    for (const std::string& e : v->Elements) {
        std::size_t i = 0;
        while (i < names.size() && names[i] != e)
            ++i;
        if (i == names.size())
            Fail(p, "unknown set element '" + e + "'");
        // A repeated element sets the same bit again and changes nothing. The shift needs lists of
        // at most 32 names; the longest one passed here has 14.
        bits |= 1u << i;
    }
    return bits;
}

// Takes exactly one name and returns the value paired with it, so the order of the table does not
// matter. Callers spell out Enum because it cannot be deduced from a braced list.
template <class Enum>
Enum OneOf(const TSettingsProperty& p, const std::vector<std::pair<std::string_view, Enum>>& names)
{
    const std::string& name = Ident(p);
    for (const auto& [n, e] : names)
        if (n == name)
            return e;
    Fail(p, "unknown value '" + name + "'");
}

const TSettingsCollection& Collection(const TSettingsProperty& p)
{
    const auto* v = std::get_if<TSettingsCollection>(&p.Value);
    if (!v)
        Fail(p, "a collection is expected");
    return *v;
}

// Made for a single Load: fixups_ is not cleared afterwards, and its closures refer to the tree
// that was loaded.
class TLoader {
public:
    TLoader(TForm1& form, const TBlockResolver& resolve) : form_(form), resolve_(resolve) {}

    void Load(const TSettingsObject& root)
    {
        // Checked before anything is applied, so a wrong root leaves the form unchanged.
        if (root.ClassName != "TForm1")
            ThrowSettingsError(root.Line, "the root object must be a TForm1");
        for (const TSettingsProperty& p : root.Properties)
            FormProperty(p);
        for (const TSettingsObject& child : root.Children)
            Component(child);
        // Runs in the order queued. If one reference fails, those before it stay set and those
        // after it are not made.
        for (const auto& fixup : fixups_)
            fixup();
    }

private:
    // An empty span from the resolver means failure, so a block of zero length is treated like one
    // that does not exist. The result is a view of the resolver's storage, which the callers pass
    // straight on to ReadData.
    std::span<const std::uint8_t> Block(const TSettingsProperty& p)
    {
        const auto* v = std::get_if<TSettingsBlockRef>(&p.Value);
        if (!v)
            Fail(p, "a media block (@file) is expected");
        std::span<const std::uint8_t> bytes = resolve_(v->FileName);
        if (bytes.empty())
            Fail(p, "no media block '" + v->FileName + "'");
        return bytes;
    }

    // A reference to another component, resolved once all components have their settings.
    template <class Target, class Setter> void Reference(const TSettingsProperty& p, Setter set)
    {
        const std::string name = Ident(p);
        // The closure runs after this method has returned, so name and set are copied into it. It
        // keeps p by reference for the error message, which requires the settings tree to outlive
        // the last loop in Load.
        fixups_.push_back([this, &p, name, set] {
            // The cast yields null both for a name that is not found and for a component of
            // another type, so one test covers both.
            auto* target = dynamic_cast<Target*>(form_.FindComponent(name));
            if (!target)
                Fail(p, "no suitable component named '" + name + "'");
            set(target);
        });
    }

    // Compares only; it does not look up a method by name. The callers then attach a fixed
    // handler, so any other stored name has to throw rather than be bound to the wrong method.
    void Handler(const TSettingsProperty& p, std::string_view expected)
    {
        if (Ident(p) != expected)
            Fail(p, "the form has no handler '" + Ident(p) + "' of this kind");
    }

    // Left and Top may be negative, while client sizes must lie within 0 to 16384. BorderIcons and
    // Color are read only to reject bad values; their results are dropped.
    void FormProperty(const TSettingsProperty& p)
    {
        TForm1& f = form_;
        const std::string& n = p.Name;
        if (n == "Left")
            f.Left = static_cast<int>(Int(p));
        else if (n == "Top")
            f.Top = static_cast<int>(Int(p));
        else if (n == "ClientWidth")
            f.ClientWidth = static_cast<int>(Int(p, 0, 16384));
        else if (n == "ClientHeight")
            f.ClientHeight = static_cast<int>(Int(p, 0, 16384));
        else if (n == "Caption")
            f.Caption = String(p);
        else if (n == "BorderIcons")
            Set(p, {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"});
        else if (n == "BorderStyle")
            f.BorderStyle = OneOf<TFormBorderStyle>(
                p, {{"bsNone", bsNone}, {"bsSingle", bsSingle}, {"bsSizeable", bsSizeable}});
        else if (n == "Color")
            Color(p);
        else if (n == "KeyPreview")
            f.KeyPreview = Bool(p);
        else if (n == "OnCreate") {
            Handler(p, "FormCreate");
            // Refers to the form itself, not to the local f, so it stays valid after this method
            // returns and for as long as the form exists.
            f.OnCreate = [&f](TComponent* sender) { f.FormCreate(sender); };
        } else if (n == "OnKeyDown") {
            Handler(p, "FormKeyDown");
            f.OnKeyDown = [&f](TComponent* sender, std::uint16_t& key, TShiftState shift) {
                f.FormKeyDown(sender, key, shift);
            };
        } else
            Fail(p, "unknown property of the form");
    }

    // The name finds the component; its pointer and the stored class name together then choose the
    // property method. A property stored for the timer under the class TDXInput therefore matches
    // no branch and throws.
    void Component(const TSettingsObject& o)
    {
        TComponent* c = form_.FindComponent(o.Name);
        if (!c)
            ThrowSettingsError(o.Line, "unknown component '" + o.Name + "'");
        // Nesting is one level deep. The error carries the line of the first nested object, not
        // that of its holder.
        if (!o.Children.empty())
            ThrowSettingsError(o.Children.front().Line, "'" + o.Name + "' holds no components");
        for (const TSettingsProperty& p : o.Properties) {
            if (c == form_.DXDraw.get() && o.ClassName == "TDXDraw")
                DrawProperty(p);
            else if (c == form_.DXImageList.get() && o.ClassName == "TDXImageList")
                ImageListProperty(p);
            else if (c == form_.DXTimer.get() && o.ClassName == "TDXTimer")
                TimerProperty(p);
            else if (c == form_.DXInput.get() && o.ClassName == "TDXInput")
                InputProperty(p);
            else if (c == form_.DXSpriteEngine.get() && o.ClassName == "TDXSpriteEngine")
                SpriteEngineProperty(p);
            else if (c == form_.DXWaveList1.get() && o.ClassName == "TDXWaveList")
                WaveListProperty(p);
            else if (c == form_.DXSound.get() && o.ClassName == "TDXSound")
                SoundProperty(p);
            else
                ThrowSettingsError(o.Line, "'" + o.Name + "' is not a " + o.ClassName);
        }
    }

    // Dotted names such as Display.BitCount are matched whole, not split. Align is checked against
    // its table and then dropped. Options takes its bits from the list order, from bit 0 for
    // doFullScreen to bit 13 for doZBuffer, so a new name belongs at the end.
    void DrawProperty(const TSettingsProperty& p)
    {
        TDXDraw& d = *form_.DXDraw;
        const std::string& n = p.Name;
        if (n == "Left")
            d.Left = static_cast<int>(Int(p));
        else if (n == "Top")
            d.Top = static_cast<int>(Int(p));
        else if (n == "Width")
            d.Width = static_cast<int>(Int(p, 0, 16384));
        else if (n == "Height")
            d.Height = static_cast<int>(Int(p, 0, 16384));
        else if (n == "Align")
            OneOf<int>(p, {{"alNone", 0},
                           {"alTop", 1},
                           {"alBottom", 2},
                           {"alLeft", 3},
                           {"alRight", 4},
                           {"alClient", 5}});
        else if (n == "AutoInitialize")
            d.AutoInitialize = Bool(p);
        else if (n == "AutoSize")
            d.AutoSize = Bool(p);
        else if (n == "Color")
            d.Color = Color(p);
        else if (n == "Display.BitCount")
            d.Display.BitCount = static_cast<int>(Int(p, 0, 32));
        else if (n == "Display.FixedBitCount")
            d.Display.FixedBitCount = Bool(p);
        else if (n == "Display.FixedRatio")
            d.Display.FixedRatio = Bool(p);
        else if (n == "Display.FixedSize")
            d.Display.FixedSize = Bool(p);
        else if (n == "Options")
            d.Options =
                Set(p, {"doFullScreen", "doNoWindowChange", "doAllowReboot", "doWaitVBlank",
                        "doAllowPalette256", "doSystemMemory", "doStretch", "doCenter", "doFlip",
                        "do3D", "doRetainedMode", "doHardware", "doSelectDriver", "doZBuffer"});
        else if (n == "OnInitialize") {
            Handler(p, "DXDrawInitialize");
            // Using form_ in the lambda would capture the loader, which is gone once
            // LoadForm1Settings returns.
            TForm1& f = form_;
            d.OnInitialize = [&f](TComponent* sender) { f.DXDrawInitialize(sender); };
        } else
            Fail(p, "unknown property of TDXDraw");
    }

    void ImageListProperty(const TSettingsProperty& p)
    {
        TDXImageList& list = *form_.DXImageList;
        if (p.Name == "DXDraw")
            Reference<TDXDraw>(p, [&list](TDXDraw* d) { list.SetDXDraw(d); });
        else if (p.Name == "ColorTable")
            list.Items().ReadColorTable(Binary(p));
        else if (p.Name == "Items")
            for (const TSettingsItem& stored : Collection(p).Items) {
                // One item is added per stored entry. Nothing here clears the list first, so each
                // load adds its entries anew.
                TPictureCollectionItem& item = list.Items().Add();
                for (const TSettingsProperty& ip : stored.Properties)
                    PictureItemProperty(item, ip);
            }
        else
            Fail(p, "unknown property of TDXImageList");
    }

    // Picture.Data holds no pixels itself but names a media block, which Block finds and ReadData
    // parses on the spot.
    void PictureItemProperty(TPictureCollectionItem& item, const TSettingsProperty& p)
    {
        const std::string& n = p.Name;
        if (n == "Name")
            item.SetName(String(p));
        else if (n == "PatternHeight")
            item.PatternHeight = static_cast<std::int32_t>(Int(p));
        else if (n == "PatternWidth")
            item.PatternWidth = static_cast<std::int32_t>(Int(p));
        else if (n == "SkipHeight")
            item.SkipHeight = static_cast<std::int32_t>(Int(p));
        else if (n == "SkipWidth")
            item.SkipWidth = static_cast<std::int32_t>(Int(p));
        else if (n == "Picture.Data")
            item.Picture.ReadData(Block(p));
        else if (n == "SystemMemory")
            item.SystemMemory = Bool(p);
        else if (n == "Transparent")
            item.Transparent = Bool(p);
        else if (n == "TransparentColor")
            item.SetTransparentColor(Color(p));
        else
            Fail(p, "unknown property of an image item");
    }

    // Settings act in stored order: an Interval or OnTimer stored after Enabled reaches a timer
    // whose SetEnabled has already been called.
    void TimerProperty(const TSettingsProperty& p)
    {
        TDXTimer& t = *form_.DXTimer;
        const std::string& n = p.Name;
        if (n == "ActiveOnly")
            t.SetActiveOnly(Bool(p));
        else if (n == "Enabled")
            t.SetEnabled(Bool(p));
        else if (n == "Interval")
            t.SetInterval(static_cast<int>(Int(p, 0, INT32_MAX)));
        else if (n == "OnTimer") {
            Handler(p, "DXTimerTimer");
            TForm1& f = form_;
            t.OnTimer = [&f](TComponent* sender, std::int32_t lag) { f.DXTimerTimer(sender, lag); };
        } else
            Fail(p, "unknown property of TDXTimer");
    }

    // Handles the settings that keyboard, mouse and joystick share. The name comes separately
    // because its device prefix is cut off, while p keeps the full one: for Mouse.Enabled the test
    // sees "Enabled", and an error still quotes "Mouse.Enabled".
    void DeviceProperty(TCustomInput& device, std::string_view name, const TSettingsProperty& p)
    {
        if (name == "Enabled")
            device.SetEnabled(Bool(p));
        else if (name == "BindInputStates")
            device.BindInputStates = Bool(p);
        else if (name == "ForceFeedback")
            device.SetForceFeedback(Bool(p));
        else if (name == "Effects.Effects")
            device.Effects = Binary(p);
        else
            Fail(p, "unknown property of an input device");
    }

    // The order of the tests matters: the key table must be matched before the general "Keyboard."
    // prefix, which would send it to DeviceProperty, where that name is unknown and throws.
    void InputProperty(const TSettingsProperty& p)
    {
        TDXInput& input = *form_.DXInput;
        const std::string& n = p.Name;
        // Called only once the prefix has matched, so substr cannot start past the end. The view
        // points into p.Name and needs no copy.
        auto after = [&n](std::string_view prefix) {
            return std::string_view(n).substr(prefix.size());
        };
        if (n == "ActiveOnly")
            input.SetActiveOnly(Bool(p));
        else if (n == "UseDirectInput")
            input.SetUseDirectInput(Bool(p));
        // The table was once stored under a misspelt name; both spellings read the same.
        else if (n == "Keyboard.Assigns" || n == "Keyboard.Aissgns")
            input.Keyboard->ReadAssigns(Binary(p));
        else if (n.starts_with("Keyboard."))
            DeviceProperty(*input.Keyboard, after("Keyboard."), p);
        else if (n.starts_with("Mouse."))
            DeviceProperty(*input.Mouse, after("Mouse."), p);
        else if (n.starts_with("Joystick.")) {
            TJoystick& j = *input.Joystick;
            // The joystick's own settings are tried first; whatever is left, such as Enabled,
            // falls through to DeviceProperty.
            const std::string_view k = after("Joystick.");
            if (k == "AutoCenter")
                j.AutoCenter = Bool(p);
            else if (k == "ID")
                j.SetID(static_cast<int>(Int(p)));
            else if (k == "DeadZoneX")
                j.SetDeadZoneX(static_cast<int>(Int(p)));
            else if (k == "DeadZoneY")
                j.SetDeadZoneY(static_cast<int>(Int(p)));
            else if (k == "DeadZoneZ")
                j.SetDeadZoneZ(static_cast<int>(Int(p)));
            else if (k == "RangeX")
                j.SetRangeX(static_cast<int>(Int(p)));
            else if (k == "RangeY")
                j.SetRangeY(static_cast<int>(Int(p)));
            else if (k == "RangeZ")
                j.SetRangeZ(static_cast<int>(Int(p)));
            else
                DeviceProperty(j, k, p);
        } else
            Fail(p, "unknown property of TDXInput");
    }

    // The display link is queued by Reference, so the engine gets its display only in Load's last
    // loop.
    void SpriteEngineProperty(const TSettingsProperty& p)
    {
        TDXSpriteEngine& e = *form_.DXSpriteEngine;
        if (p.Name == "DXDraw")
            Reference<TDXDraw>(p, [&e](TDXDraw* d) { e.SetDXDraw(d); });
        else
            Fail(p, "unknown property of TDXSpriteEngine");
    }

    // The sound device is also linked late, so the items are already filled when SetDXSound runs,
    // whichever of the two properties is stored first.
    void WaveListProperty(const TSettingsProperty& p)
    {
        TDXWaveList& list = *form_.DXWaveList1;
        if (p.Name == "DXSound")
            Reference<TDXSound>(p, [&list](TDXSound* s) { list.SetDXSound(s); });
        else if (p.Name == "Items")
            for (const TSettingsItem& stored : Collection(p).Items) {
                // Item properties are applied in stored order, and Wave.WAVE names a media block
                // in the same way as Picture.Data does.
                TWaveCollectionItem& item = list.Items().Add();
                for (const TSettingsProperty& ip : stored.Properties) {
                    if (ip.Name == "Name")
                        item.SetName(String(ip));
                    else if (ip.Name == "Looped")
                        item.SetLooped(Bool(ip));
                    else if (ip.Name == "MaxPlayingCount")
                        item.SetMaxPlayingCount(static_cast<int>(Int(ip)));
                    else if (ip.Name == "Wave.WAVE")
                        item.Wave().ReadData(Block(ip));
                    else
                        Fail(ip, "unknown property of a sound item");
                }
            }
        else
            Fail(p, "unknown property of TDXWaveList");
    }

    // The option bits are 1 for soGlobalFocus, 2 for soStickyFocus and 4 for soExclusive.
    void SoundProperty(const TSettingsProperty& p)
    {
        TDXSound& s = *form_.DXSound;
        if (p.Name == "AutoInitialize")
            s.AutoInitialize = Bool(p);
        else if (p.Name == "Options")
            s.Options = Set(p, {"soGlobalFocus", "soStickyFocus", "soExclusive"});
        else
            Fail(p, "unknown property of TDXSound");
    }

    TForm1& form_;
    // The caller's resolver, not a copy, so the loader must not outlive the call that supplied it.
    const TBlockResolver& resolve_;
    // Filled by Reference and run by Load. The closures hold this, so the loader must stay in
    // place while any are waiting.
    std::vector<std::function<void()>> fixups_;
};
} // namespace

void LoadForm1Settings(TForm1& form, const TSettingsObject& root, const TBlockResolver& resolve)
{
    // The temporary lives to the end of this statement, which covers the fixups too.
    TLoader(form, resolve).Load(root);
}
