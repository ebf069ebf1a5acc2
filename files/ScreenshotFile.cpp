#include "files/ScreenshotFile.h"

#include "files/FileAccess.h"
#include "run/ScreenshotName.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>

namespace {
[[noreturn]] void Fail(const std::filesystem::path& where, const std::string& reason)
{
    throw std::runtime_error("cannot write a screenshot in " + where.string() + ": " + reason);
}

// The shot being written, before it takes its name.
constexpr const char* TemporaryName = ".volantis-shot";

// Enough names for every screenshot one second can hold, and an end should something be wrong.
constexpr int MaxPerSecond = 10000;
} // namespace

std::filesystem::path ScreenshotFolder(std::string_view xdgPictures, std::string_view home)
{
    // The same folder however spelt: "/home/ann/" and "/home/ann" alike.
    const auto same = [](const std::filesystem::path& a, const std::filesystem::path& b) {
        return (a / "").lexically_normal() == (b / "").lexically_normal();
    };
    const std::filesystem::path pictures(xdgPictures);
    std::filesystem::path base = ".";
    if (pictures.is_absolute() && !same(pictures, std::filesystem::path(home)))
        base = pictures;
    else if (!home.empty())
        base = std::filesystem::path(home) / "Pictures";
    return base / "Volantis";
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

std::filesystem::path UserScreenshotFolder(const TEnvironment& env)
{
    if (const std::string known = KnownPicturesFolder(); !known.empty())
        return std::filesystem::path(known) / "Volantis";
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

std::filesystem::path SaveScreenshotFile(const std::filesystem::path& folder, const std::tm& time,
                                         std::span<const std::uint8_t> bytes,
                                         const TFileSteps& steps)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        Fail(folder, error.message());
    // Written whole under a name of its own first: a shot cut short (the program killed) is never
    // seen under a screenshot's name, and its leftover goes with a later shot.
    TAtomicFile file((folder / TemporaryName).string(), steps, 0644);
    if (!file.Write({reinterpret_cast<const char*>(bytes.data()), bytes.size()}))
        Fail(folder, file.Error());
    const std::string path = file.CommitNew(
        [&](int earlier) { return (folder / ScreenshotName(time, earlier)).string(); },
        MaxPerSecond);
    if (path.empty())
        Fail(folder, file.Error());
    return path;
}
