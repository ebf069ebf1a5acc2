#pragma once

#include <string>
#include <string_view>

// UTF-8 inside, UTF-16 at Windows' wide calls. Invalid sequences become U+FFFD either way.
std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);
