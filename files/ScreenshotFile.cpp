#include "files/ScreenshotFile.h"

#include "files/FileAccess.h"
#include "run/ScreenshotName.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {
[[noreturn]] void Fail(const std::string& where, const std::string& reason)
{
    throw std::runtime_error("cannot write a screenshot in " + where + ": " + reason);
}

// The folder without the separators at its end: "/home/ann/" is "/home/ann".
std::string_view WithoutEndSeparators(std::string_view folder)
{
    while (folder.size() > 1 && LastFolderSeparator(std::string(folder)) == folder.size() - 1)
        folder.remove_suffix(1);
    return folder;
}

// The shot being written, before it takes its name.
constexpr const char* TemporaryName = ".volantis-shot";

// Enough names for every screenshot one second can hold, and an end should something be wrong.
constexpr int MaxPerSecond = 10000;
} // namespace

std::string ScreenshotFolder(std::string_view xdgPictures, std::string_view home)
{
    const std::string_view pictures = WithoutEndSeparators(xdgPictures);
    home = WithoutEndSeparators(home);
    std::string base = ".";
    if (pictures.starts_with('/') && pictures != home)
        base = pictures;
    else if (!home.empty())
        base = std::string(home) + "/Pictures";
    return base + "/Volantis";
}

std::string PicturesFolderFromUserDirs(std::string_view userDirs, std::string_view home)
{
    constexpr std::string_view Name = "XDG_PICTURES_DIR=";
    std::string folder;
    while (!userDirs.empty()) {
        const auto end = userDirs.find('\n');
        std::string_view line = userDirs.substr(0, end);
        userDirs = end == std::string_view::npos ? std::string_view() : userDirs.substr(end + 1);
        line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
        if (!line.starts_with(Name))
            continue;
        line.remove_prefix(Name.size());
        // The shell's word: quoted or bare, its escapes undone.
        std::string value;
        bool quoted = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (c == '"') {
                quoted = !quoted;
            } else if (c == '\\' && i + 1 < line.size()) {
                value += line[++i];
            } else if (!quoted && (c == ' ' || c == '\t' || c == '#' || c == '\r')) {
                break;
            } else if (c == '$' && value.empty() && line.substr(i).starts_with("$HOME") &&
                       (i + 5 == line.size() || line[i + 5] == '/' || line[i + 5] == '"')) {
                value += home;
                i += 4;
            } else {
                value += c;
            }
        }
        folder = value;
    }
    return folder.starts_with('/') ? folder : std::string();
}

std::string UserScreenshotFolder(const TEnvironment& env)
{
    if (const std::string known = KnownPicturesFolder(); !known.empty())
        return std::string(WithoutEndSeparators(known)) + "/Volantis";
    const std::string home = HomeFolder(env);
    const std::string config = ConfigFolder(env);
    std::string pictures;
    if (!config.empty()) {
        const TFileRead read = ReadWholeFile(config + "/user-dirs.dirs", 1 << 16);
        if (read.Result == TFileRead::TResult::Ok)
            pictures = PicturesFolderFromUserDirs(read.Bytes, home);
    }
    return ScreenshotFolder(pictures, home);
}

std::string SaveScreenshotFile(const std::string& folder, const std::tm& time,
                               std::span<const std::uint8_t> bytes, const TFileSteps& steps)
{
    if (std::string failed; MakeFolders(folder, failed) != 0)
        Fail(folder, std::strerror(errno));
    // Written whole under a name of its own first: a shot cut short (the program killed) is never
    // seen under a screenshot's name, and its leftover goes with a later shot.
    TAtomicFile file(folder + "/" + TemporaryName, steps, 0644);
    if (!file.Write({reinterpret_cast<const char*>(bytes.data()), bytes.size()}))
        Fail(folder, file.Error());
    const std::string path = file.CommitNew(
        [&](int earlier) { return folder + "/" + ScreenshotName(time, earlier); }, MaxPerSecond);
    if (path.empty())
        Fail(folder, file.Error());
    return path;
}
