#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What is wrong with one line of a settings text, for a message naming the file and the line.
struct TSettingsProblem {
    int Line = 0;
    std::string Text;
    friend bool operator==(const TSettingsProblem&, const TSettingsProblem&) = default;
};

// One `name = value` line, name and value without the blanks around them.
struct TSettingLine {
    int Line = 0;
    std::string_view Name, Value;
};

// Hands the `name = value` lines of a settings text (the player's settings file or the
// remembered window) to apply one by one, in order, so that the problems come in line order.
// A UTF-8 byte-order mark at the start is skipped (editors on Windows write one). Blank lines and
// lines whose first non-blank character is '#' are skipped; lines end in LF or CR LF. A line that
// is not UTF-8 text, holds control characters or is not `name = value` gives a problem and is
// left out. The views point into text.
void ReadSettingLines(std::string_view text, std::vector<TSettingsProblem>& problems,
                      const std::function<void(const TSettingLine&)>& apply);

// The values both settings texts hold. Each gives nothing and adds the problem of its line when
// the value is not one it takes.
std::optional<int> ReadScaleSetting(const TSettingLine& line,
                                    std::vector<TSettingsProblem>& problems);
// yes/no, on/off, true/false or 1/0.
std::optional<bool> ReadYesNoSetting(const TSettingLine& line,
                                     std::vector<TSettingsProblem>& problems);

// A value as a message quotes it: at most 40 characters, longer ones cut with "...", and an
// invisible character written as <U+XXXX>.
std::string Quoted(std::string_view value);
