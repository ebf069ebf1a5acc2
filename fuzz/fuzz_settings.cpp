// The settings text of the main form.
#include "core/Exception.h"
#include "media/SettingsReader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const TSettingsObject root = ReadSettings({reinterpret_cast<const char*>(data), size});
        (void)FindSettingsProperty(root.Properties, "Caption");
    } catch (const ESettingsError& e) {
        if (e.Message().rfind("line ", 0) != 0)
            __builtin_trap(); // every error names its line
    }
    return 0;
}
