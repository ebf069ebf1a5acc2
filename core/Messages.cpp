/*
 * Fills the one placeholder of a message pattern, turning numbers into text first.
 */
#include "core/Messages.h"

namespace {
std::string Substitute(std::string_view pattern, std::string_view marker, std::string_view arg)
{
    std::string out(pattern);
    // A pattern without the marker comes back unchanged, and the argument is dropped.
    if (auto at = out.find(marker); at != std::string::npos)
        out.replace(at, marker.size(), arg);
    return out;
}
} // namespace

std::string FormatMessage(std::string_view pattern, std::string_view arg)
{
    return Substitute(pattern, "%s", arg);
}

std::string FormatMessage(std::string_view pattern, std::int64_t arg)
{
    return Substitute(pattern, "%d", std::to_string(arg));
}
