#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

class TForm1;
struct TSettingsObject;

// The bytes of a media block named by the settings ("@mg.wave"); empty when there is none.
using TBlockResolver = std::function<std::span<const std::uint8_t>(std::string_view fileName)>;

// Applies the main form's stored settings: the form's own, then each component's in stored
// order (media blocks read as they come), then the references between components in stored
// order. Unknown components or properties, values of the wrong kind and blocks a reader rejects
// all throw; nothing is caught here.
void LoadForm1Settings(TForm1& form, const TSettingsObject& root, const TBlockResolver& resolve);
