#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// The bytes of an asset file linked into the executable, by its file name in assets/
// ("form1.settings", "mg.wave", ...); empty when there is no such file.
std::span<const std::uint8_t> EmbeddedFile(std::string_view name);

std::vector<std::string_view> EmbeddedFileNames();
