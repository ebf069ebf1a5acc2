/*
 * Splits a settings text into numbered name and value lines, hands each to a callback, and reads
 * the value kinds that settings texts share. Faults are collected as problems with their line
 * number and reading goes on with the next line. Quoted prepares the player's text for those
 * messages.
 */
#include "run/PlayerSettingsText.h"

#include "core/Utf8.h"
#include "run/CommandLine.h"

#include <charconv>
#include <cstdio>

namespace {
constexpr std::string_view Blanks = " \t";

std::string_view Trim(std::string_view s)
{
    const auto first = s.find_first_not_of(Blanks);
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(Blanks) - first + 1);
}

// Why a line cannot be read as text, or nothing when it can.
std::optional<std::string_view> TextFault(std::string_view line)
{
    // The start is kept because NextCodePoint moves the position on; a byte from 0x80 up that
    // advanced it by just one did not begin a valid sequence. Tab passes as a blank.
    for (std::size_t at = 0; at < line.size();) {
        const auto byte = static_cast<unsigned char>(line[at]);
        const std::size_t from = at;
        const char32_t c = NextCodePoint(line, at);
        if (byte >= 0x80 && at == from + 1)
            return "it is not UTF-8 text";
        if ((c < 0x20 && c != '\t') || c == 0x7F)
            return "it holds control characters";
    }
    return std::nullopt;
}
} // namespace

std::string Quoted(std::string_view value)
{
    constexpr std::size_t Most = 40;
    std::size_t at = 0, count = 0;
    // Counts characters, not bytes, so a cut never splits a multi-byte character.
    while (at < value.size() && count < Most) {
        NextCodePoint(value, at);
        ++count;
    }
    // Appended piece by piece: GCC 12 at -O3 sees a false overlap in "'" + std::string(...).
    std::string quoted(1, '\'');
    for (std::size_t from = 0; from < at;) {
        const std::size_t start = from;
        const char32_t c = NextCodePoint(value, from);
        if (IsInvisibleCharacter(c)) {
            char code[16];
            std::snprintf(code, sizeof code, "<U+%04X>", static_cast<unsigned>(c));
            quoted.append(code);
        } else {
            quoted.append(value.substr(start, from - start));
        }
    }
    // A value of exactly 40 characters closes with a plain quote; one of 41 is cut and gets the
    // dots.
    quoted.append(at >= value.size() ? "'" : "...'");
    return quoted;
}

void ReadSettingLines(std::string_view text, std::vector<TSettingsProblem>& problems,
                      const std::function<void(const TSettingLine&)>& apply)
{
    text = WithoutByteOrderMark(text);
    int number = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Counted before any line is skipped, so blank, comment and faulty lines keep the numbers
        // in step with an editor's.
        ++number;
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        // Tested before comments are skipped, so a '#' line with broken text is reported as well.
        if (const auto fault = TextFault(line)) {
            problems.push_back({number, "cannot read the line: " + std::string(*fault)});
            continue;
        }
        const std::string_view content = Trim(line);
        if (content.empty() || content.starts_with('#'))
            continue;
        // Only the first '=' divides, so a value may hold more: "speed-up = Keypad +, =" gives the
        // value "Keypad +, =".
        const auto eq = content.find('=');
        const std::string_view name = Trim(content.substr(0, eq));
        if (eq == std::string_view::npos || name.empty()) {
            problems.push_back(
                {number, "cannot read " + Quoted(content) + ": it is not name = value"});
            continue;
        }
        apply({number, name, Trim(content.substr(eq + 1))});
    }
}

std::optional<int> ReadScaleSetting(const TSettingLine& line,
                                    std::vector<TSettingsProblem>& problems)
{
    const std::string_view v = line.Value;
    int value = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    // The whole value must be consumed, so "2x" and "1.5" fail although they begin with a digit.
    // An empty value or one too large for int fails through ec.
    if (ec == std::errc() && end == v.data() + v.size() && value >= 1 && value <= MaxScale)
        return value;
    problems.push_back({line.Line, std::string(line.Name) + " must be a whole number from 1 to " +
                                       std::to_string(MaxScale) + ", not " + Quoted(v)});
    return std::nullopt;
}

std::optional<bool> ReadYesNoSetting(const TSettingLine& line,
                                     std::vector<TSettingsProblem>& problems)
{
    // The match is exact, so "Yes" is refused.
    for (std::string_view yes : {"yes", "on", "true", "1"})
        if (line.Value == yes)
            return true;
    for (std::string_view no : {"no", "off", "false", "0"})
        if (line.Value == no)
            return false;
    problems.push_back(
        {line.Line, std::string(line.Name) + " must be yes or no, not " + Quoted(line.Value)});
    return std::nullopt;
}
