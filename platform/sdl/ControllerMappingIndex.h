#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The lines of a controller mappings file (SDL's format, as the community's gamecontrollerdb.txt)
// for one system, found by the device they are for. SDL keeps its mappings in a list that it
// searches on every addition, so a file of tens of thousands of mappings held the start for
// minutes; with this index SDL is handed only the mappings of a device that is attached.
//
// Read as SDL reads such a file: lines for other systems (their platform: field) and lines
// without one are left out; a later line for the same GUID (and crc: field) replaces an earlier.
class TControllerMappingIndex {
public:
    // platform is SDL's name for this system ("Linux"). shouldStop is asked every few thousand
    // lines; when it says so the index keeps what it read so far.
    TControllerMappingIndex(std::string text, std::string_view platform,
                            const std::function<bool()>& shouldStop = {});

    // The mappings for this system.
    std::size_t Count() const { return count_; }
    // Mappings for no one device ("default", "xinput"), in the file's order.
    const std::vector<std::string_view>& General() const { return general_; }
    // The mappings SDL may choose from for the device of this GUID (SDL's 32 hex digits): the
    // ones whose GUID differs at most in the CRC and version fields, in the file's order. Each is
    // handed out once; asked again for the same device, or one of its group, gives none.
    std::vector<std::string_view> Take(std::string_view guid);

private:
    std::string text_;
    // Keyed by the GUID without its CRC and version.
    std::unordered_map<std::string, std::vector<std::string_view>> byDevice_;
    std::vector<std::string_view> general_;
    std::size_t count_ = 0;
};
