#include "platform/sdl/ControllerMappingIndex.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace {
bool SameLetters(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The value of a `name:value,` field of a mapping line, or nothing without the closing comma.
std::string_view Field(std::string_view line, std::string_view name, bool& found)
{
    const auto at = line.find(name);
    found = false;
    if (at == std::string_view::npos)
        return {};
    const std::string_view rest = line.substr(at + name.size());
    const auto comma = rest.find(',');
    if (comma == std::string_view::npos)
        return {};
    found = true;
    return rest.substr(0, comma);
}

// 32 hex digits, lower-cased; empty when it is not a GUID.
std::string GuidText(std::string_view guid)
{
    if (guid.size() != 32)
        return {};
    std::string text(guid);
    for (char& c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return {};
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// SDL matches a device to a mapping by the GUID without its CRC (bytes 2 and 3) and, failing
// that, without its version (bytes 12 and 13).
std::string DeviceGroup(std::string guid)
{
    guid.replace(4, 4, "0000");
    guid.replace(24, 4, "0000");
    return guid;
}

constexpr std::size_t LinesBetweenStopChecks = 4096;
} // namespace

TControllerMappingIndex::TControllerMappingIndex(std::string text, std::string_view platform,
                                                 const std::function<bool()>& shouldStop)
    : text_(std::move(text))
{
    // Where each GUID's line sits in its group, for a later line to replace it.
    std::unordered_map<std::string, std::size_t> places;
    std::string_view rest = text_;
    for (std::size_t lines = 1; !rest.empty(); ++lines) {
        if (shouldStop && lines % LinesBetweenStopChecks == 0 && shouldStop())
            return;
        const auto end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        bool found = false;
        if (line.starts_with('#') || !SameLetters(Field(line, "platform:", found), platform) ||
            !found)
            continue;
        const std::string_view guid = line.substr(0, line.find(','));
        if (SameLetters(guid, "default") || SameLetters(guid, "xinput")) {
            general_.push_back(line);
            ++count_;
            continue;
        }
        std::string exact = GuidText(guid);
        if (exact.empty())
            continue;
        auto& group = byDevice_[DeviceGroup(exact)];
        exact += Field(line, "crc:", found);
        const auto [place, isNew] = places.try_emplace(std::move(exact), group.size());
        if (isNew) {
            group.push_back(line);
            ++count_;
        } else {
            group[place->second] = line;
        }
    }
}

std::vector<std::string_view> TControllerMappingIndex::Take(std::string_view guid)
{
    std::vector<std::string_view> lines;
    const std::string exact = GuidText(guid);
    if (exact.empty())
        return lines;
    const auto group = byDevice_.find(DeviceGroup(exact));
    if (group == byDevice_.end())
        return lines;
    lines = std::move(group->second);
    byDevice_.erase(group);
    return lines;
}
