#pragma once

// Reader of the main form's stored settings: one text in the style of a component description.
//
//   file        = object EOF
//   object      = "object" Name ":" ClassName { property | object } "end"
//   property    = PropertyName "=" value            (PropertyName may be dotted: Display.BitCount)
//   value       = integer | string | identifier | set | binary | block | collection
//   integer     = [ "-" ] digits | [ "-" ] "$" hexdigits          (64-bit signed range)
//   string      = "'" { char | "''" } "'"          ('' stands for one quote; one line only)
//   identifier  = letter { letter | digit | "_" } { "." identifier }   (True, clBtnFace, DXDraw)
//   set         = "[" [ identifier { "," identifier } ] "]"
//   binary      = "{" { hexdigit hexdigit | whitespace } "}"   (may span lines)
//   block       = "@" filename                       (letters, digits, "_", "-", "."; resolved
//                                                     by the caller among the embedded files)
//   collection  = "<" { "item" { property } "end" } ">"
//   comment     = "//" up to the end of the line, anywhere whitespace may stand
//
// Keywords (object, end, item) are lower case. Whitespace and line breaks separate tokens.
// Every error throws ESettingsError "line N: what". The text is at most MaxSettingsBytes long,
// and objects and collections nest at most MaxSettingsDepth deep, so garbage never exhausts
// the stack or memory.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct TSettingsIdent {
    std::string Name;
    friend bool operator==(const TSettingsIdent&, const TSettingsIdent&) = default;
};

struct TSettingsSet {
    std::vector<std::string> Elements;
    friend bool operator==(const TSettingsSet&, const TSettingsSet&) = default;
};

struct TSettingsBinary {
    std::vector<std::uint8_t> Bytes;
    friend bool operator==(const TSettingsBinary&, const TSettingsBinary&) = default;
};

struct TSettingsBlockRef {
    std::string FileName;
    friend bool operator==(const TSettingsBlockRef&, const TSettingsBlockRef&) = default;
};

struct TSettingsProperty;

struct TSettingsItem {
    int Line = 0;
    std::vector<TSettingsProperty> Properties; // in stored order
};

struct TSettingsCollection {
    std::vector<TSettingsItem> Items;
};

using TSettingsValue = std::variant<std::int64_t, std::string, TSettingsIdent, TSettingsSet,
                                    TSettingsBinary, TSettingsBlockRef, TSettingsCollection>;

struct TSettingsProperty {
    std::string Name; // dotted names kept whole: "Picture.Data"
    int Line = 0;
    TSettingsValue Value;
};

struct TSettingsObject {
    std::string Name, ClassName;
    int Line = 0;
    std::vector<TSettingsProperty> Properties; // in stored order
    std::vector<TSettingsObject> Children;     // in stored order
};

inline constexpr std::size_t MaxSettingsBytes = std::size_t{4} << 20;
inline constexpr int MaxSettingsDepth = 16;

// The root object of a settings text.
TSettingsObject ReadSettings(std::string_view text);

// The error the reader throws, for callers that find fault with a value: "line N: what".
[[noreturn]] void ThrowSettingsError(int line, std::string_view what);

// The first property of that name (exact comparison), or none.
const TSettingsProperty* FindSettingsProperty(const std::vector<TSettingsProperty>& properties,
                                              std::string_view name);
