// The player's settings file and the remembered window: any bytes give settings and problems,
// each problem one line naming a line of the text, in line order.
#include "run/CommandLine.h"
#include "run/PlayerSettings.h"
#include "run/RememberedState.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {
// Key names as a backend knows some: single characters and a few words.
std::int32_t FakeKeyFromName(std::string_view name)
{
    if (name.size() == 1)
        return static_cast<unsigned char>(name[0]);
    for (std::string_view known : {"Left", "Right", "Space", "Escape", "F11", "Return"})
        if (name == known)
            return 0x40000000 | static_cast<std::int32_t>(known.size());
    return 0;
}

void Check(const std::vector<TSettingsProblem>& problems, std::string_view text)
{
    const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    int last = 1;
    for (const TSettingsProblem& p : problems) {
        if (p.Line < last || p.Line > lines || p.Text.empty() ||
            p.Text.find('\n') != std::string::npos)
            __builtin_trap();
        last = p.Line;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<TSettingsProblem> problems;
    const TPlayerSettings settings = ReadPlayerSettings(text, FakeKeyFromName, problems);
    Check(problems, text);
    if (settings.Scale && (*settings.Scale < 1 || *settings.Scale > MaxScale))
        __builtin_trap();
    problems.clear();
    const TRememberedState state = ReadRememberedState(text, problems);
    Check(problems, text);
    // What the game writes it reads back the same.
    std::vector<TSettingsProblem> again;
    if (ReadRememberedState(RememberedStateText(state), again) != state || !again.empty())
        __builtin_trap();
    return 0;
}
