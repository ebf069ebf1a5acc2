/*
 * Turns the text of a settings file into the player's settings, starting from built-in defaults
 * and replacing them setting by setting. One table ties each action to its setting name, default
 * keys and codes, and the lookups, the defaults and the reader all draw on it. Default key lists
 * pass through the same ReadKeys as lists from the file, so both obey one syntax. A value that is
 * refused adds a problem and leaves the setting as it stood.
 */
#include "run/PlayerSettings.h"

#include "core/Utf8.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>

namespace {
// Name and DefaultKeys view string literals, so the views handed out stay valid for the whole run.
struct TActionInfo {
    std::string_view Name, DefaultKeys;
    std::vector<std::uint8_t> Codes;
};

// The game's own keys come first in each default, so they keep their own codes; Page Down/Up and
// - and = (+ where a layout has its own key for it) are the speed keys of keyboards without a
// keypad.
const std::array<TActionInfo, KeyActionCount>& Actions()
{
    // Rows are found by ActionIndex, so their order must follow the numbers it gives the actions;
    // a swapped row would give one action another's name, keys and codes.
    static const std::array<TActionInfo, KeyActionCount> actions{{
        {"turn-anticlockwise", "Left, H, Keypad 4", {37, 72, 100}},
        {"turn-clockwise", "Right, L, Keypad 6", {39, 76, 102}},
        {"fire", "Space, Z", {32, 90}},
        {"speed-down", "Keypad -, PageDown, -", {109}},
        {"speed-up", "Keypad +, PageUp, =, +", {107}},
        {"toggle-fullscreen", "F11, Alt+Return, Alt+Keypad Enter", {}},
        {"quit", "Escape", {27}},
    }};
    return actions;
}

const TActionInfo& Info(TKeyAction action)
{
    return Actions()[ActionIndex(action)];
}

std::string_view Trim(std::string_view s)
{
    const auto first = s.find_first_not_of(" \t");
    // An all-blank item must stop here, because substr throws when it starts at npos. Otherwise "
    // fire " has its first character at 2 and its last at 5, so 5 - 2 + 1 = 4 characters remain.
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

bool StartsWithAlt(std::string_view item)
{
    // At least one character must follow the prefix: a bare "Alt+" is looked up whole as a key
    // name. The casts keep tolower from getting a negative value, for which it is undefined.
    return item.size() > 4 && std::tolower(static_cast<unsigned char>(item[0])) == 'a' &&
           std::tolower(static_cast<unsigned char>(item[1])) == 'l' &&
           std::tolower(static_cast<unsigned char>(item[2])) == 't' && item[3] == '+';
}

// The comma key's name in a list that commas divide, in any case.
bool IsComma(std::string_view name)
{
    // The length is tested first because std::equal is given no end for "comma" and would run past
    // it on a longer name.
    return name.size() == 5 && std::equal(name.begin(), name.end(), "comma", [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

// The keys of one action from a comma-separated list; nothing when an item is wrong.
std::optional<std::vector<TBoundKey>> ReadKeys(const TSettingLine& line, TKeyAction action,
                                               const TKeyNameResolver& keyFromName,
                                               std::vector<TSettingsProblem>& problems)
{
    std::vector<TBoundKey> keys;
    // An empty list is a success, unlike std::nullopt: the caller stores it and the action loses
    // its keys.
    if (line.Value.empty())
        return keys;
    // A line may name a key twice, and a file of a megabyte some hundred thousand keys.
    std::unordered_set<std::uint64_t> seen;
    const std::string actionName(Info(action).Name);
    std::string_view rest = line.Value;
    while (true) {
        const auto comma = rest.find(',');
        const std::string_view item = Trim(rest.substr(0, comma));
        TBoundKey key;
        std::string_view name = item;
        if (StartsWithAlt(item)) {
            // One wrong item rejects the whole line, including the good keys before it, so the
            // caller keeps the list it had.
            if (action != TKeyAction::ToggleFullscreen && action != TKeyAction::Quit) {
                problems.push_back({line.Line, Quoted(item) + " for " + actionName +
                                                   ": only toggle-fullscreen and quit take Alt+"});
                return std::nullopt;
            }
            key.Alt = true;
            name = Trim(item.substr(4));
        }
        // Reached by an empty item, as in "Left,,H" or after a trailing comma.
        if (name.empty()) {
            problems.push_back({line.Line, "a key name is missing in the keys for " + actionName});
            return std::nullopt;
        }
        // A literal comma can never arrive as an item, since the list is split at commas, so the
        // word stands in for it.
        key.Key = keyFromName(IsComma(name) ? std::string_view(",") : name);
        if (!key.Key) {
            problems.push_back(
                {line.Line, "unknown key name " + Quoted(name) + " for " + actionName});
            return std::nullopt;
        }
        // Key number and Alt flag are packed into one value, Alt in the lowest bit: key 5 gives
        // 10, Alt with key 5 gives 11, so the two count as different keys. A repeat is dropped
        // silently and the first position in the list stays.
        if (seen.insert((std::uint64_t{static_cast<std::uint32_t>(key.Key)} << 1) | key.Alt).second)
            keys.push_back(key);
        if (comma == std::string_view::npos)
            return keys;
        rest = rest.substr(comma + 1);
    }
}
} // namespace

std::string_view ActionSettingName(TKeyAction action)
{
    return Info(action).Name;
}

std::string_view DefaultActionKeys(TKeyAction action)
{
    return Info(action).DefaultKeys;
}

std::vector<std::uint8_t> GameActionCodes(TKeyAction action)
{
    return Info(action).Codes;
}

bool IsWebPageAddress(std::string_view text)
{
    const auto lower = [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    };
    std::string scheme;
    // Without "://" this copies the whole text, which the next test then refuses.
    for (const char c : text.substr(0, text.find("://")))
        scheme += lower(c);
    if (text.find("://") == std::string_view::npos || (scheme != "http" && scheme != "https"))
        return false;
    // Lowering the case keeps the length, so the scheme's size plus 3 for "://" is the offset in
    // the original text.
    const std::string_view rest = text.substr(scheme.size() + 3);
    // The host: between the scheme (and a user before an '@') and the port, path or query.
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    const auto at = authority.rfind('@');
    const std::string_view host =
        at == std::string_view::npos ? authority : authority.substr(at + 1);
    if (host.empty() || host.front() == ':' || rest.find('#') != std::string_view::npos)
        return false;
    // Every character shows where it stands: no blank, control or invisible space (a no-break or
    // zero-width space pasted in would make a link that looks right and leads elsewhere).
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t from = i;
        const char32_t c = NextCodePoint(text, i);
        // A byte from 0x80 up that was consumed alone is not valid UTF-8, as every such character
        // takes at least two bytes. The first operand therefore catches broken text, the others
        // blanks, controls and invisible characters.
        if ((static_cast<unsigned char>(text[from]) >= 0x80 && i == from + 1) || c <= 0x20 ||
            c == 0x7F || IsInvisibleCharacter(c))
            return false;
    }
    return true;
}

TPlayerSettings DefaultPlayerSettings(const TKeyNameResolver& keyFromName)
{
    TPlayerSettings settings;
    // These problems are dropped, as no line of the player's file caused them. If the resolver
    // does not know one name in a default list, none of that list is bound.
    std::vector<TSettingsProblem> problems;
    for (int a = 0; a < KeyActionCount; ++a) {
        const auto action = static_cast<TKeyAction>(a);
        TActionKeys& keys = settings.Keys[ActionIndex(action)];
        // Codes come only from the table; ReadPlayerSettings replaces Keys alone, so rebinding an
        // action leaves its codes unchanged.
        keys.Codes = Info(action).Codes;
        const TSettingLine line{0, Info(action).Name, Info(action).DefaultKeys};
        if (auto bound = ReadKeys(line, action, keyFromName, problems))
            keys.Keys = std::move(*bound);
    }
    return settings;
}

TPlayerSettings ReadPlayerSettings(std::string_view text, const TKeyNameResolver& keyFromName,
                                   std::vector<TSettingsProblem>& problems)
{
    TPlayerSettings settings = DefaultPlayerSettings(keyFromName);
    ReadSettingLines(text, problems, [&](const TSettingLine& line) {
        // Set as soon as the name matches, even if the keys then fail to read, so that a bad key
        // list is not also reported as an unknown setting.
        bool known = false;
        for (int a = 0; a < KeyActionCount; ++a) {
            const auto action = static_cast<TKeyAction>(a);
            if (line.Name != Info(action).Name)
                continue;
            known = true;
            // The new list replaces the old one whole; keys from the defaults or an earlier line
            // are not merged in.
            if (auto keys = ReadKeys(line, action, keyFromName, problems))
                settings.Keys[ActionIndex(action)].Keys = std::move(*keys);
        }
        if (known)
            return;
        if (line.Name == "scale") {
            if (auto scale = ReadScaleSetting(line, problems))
                settings.Scale = scale;
        } else if (line.Name == "fullscreen") {
            if (auto on = ReadYesNoSetting(line, problems))
                settings.Fullscreen = on;
        } else if (line.Name == "fit") {
            // ParseFitMode gets only the value and no line number, so the problem is added here.
            if (auto fit = ParseFitMode(line.Value))
                settings.Fit = fit;
            else
                problems.push_back({line.Line, "fit must be integer, aspect or stretch, not " +
                                                   Quoted(line.Value)});
        } else if (line.Name == "controller-mappings") {
            // Copied into the settings because the line's views point into the caller's text. The
            // value is not checked here, and an empty one clears an earlier line's.
            settings.ControllerMappings = line.Value;
        } else if (line.Name == "web-page") {
            // An empty value is refused too, so a later line cannot clear an address already set.
            if (IsWebPageAddress(line.Value))
                settings.WebPage = line.Value;
            else
                problems.push_back({line.Line, "web-page must be an http:// or https:// address "
                                               "without a #fragment, not " +
                                                   Quoted(line.Value)});
        } else {
            problems.push_back({line.Line, "unknown setting " + Quoted(line.Name)});
        }
    });
    return settings;
}
