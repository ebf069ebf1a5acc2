/*
 * Works out the folder for screenshots and saves encoded pictures there under names made from
 * their time. The pictures folder can be read out of the text of user-dirs.dirs, and is then
 * joined with the home folder's fallback into the final folder; neither step touches the disk.
 * Saving makes the folder, tries one name after another until a free one is found, and throws
 * std::runtime_error when it cannot finish.
 */
#include "app/files/ScreenshotFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace {
// One open file descriptor, closed when it goes.
class TFileHandle {
public:
    explicit TFileHandle(int fd) : fd_(fd) {}
    ~TFileHandle()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;
    int Get() const { return fd_; }
    // Closes now; false when the close reported an error.
    bool Close()
    {
        // Forgotten before the close, so that the destructor cannot close the number again after
        // another thread has been given it.
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

[[noreturn]] void Fail(const std::filesystem::path& where, int error)
{
    throw std::runtime_error("cannot write a screenshot in " + where.string() + ": " +
                             std::strerror(error));
}

bool WriteAll(int fd, std::span<const std::uint8_t> bytes)
{
    // write may take only part of the bytes, so the loop goes on with the rest; a signal that
    // interrupts it before anything is written only repeats the call.
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

// Enough names for every screenshot one second can hold, and an end should something be wrong.
constexpr int MaxPerSecond = 10000;
} // namespace

std::filesystem::path ScreenshotFolder(std::string_view xdgPictures, std::string_view home)
{
    // The same folder however spelt: "/home/ann/" and "/home/ann" alike.
    const auto same = [](const std::filesystem::path& a, const std::filesystem::path& b) {
        // Appending an empty name gives both paths a trailing slash. Only the spelling is
        // compared: symbolic links are not resolved.
        return (a / "").lexically_normal() == (b / "").lexically_normal();
    };
    const std::filesystem::path pictures(xdgPictures);
    std::filesystem::path base = ".";
    // A pictures folder that is the home folder itself counts as none: "/home/ann/" with home
    // "/home/ann" gives "/home/ann/Pictures/Volantis". With no home either, the folder is relative
    // to the working directory.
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
        // A blank line finds nothing and yields npos; min cuts that to the line's length, as
        // remove_prefix must not go past the end.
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
                // Only a leading $HOME that ends there or before a slash or quote is replaced;
                // "$HOMES/x" stays as it is. The loop's own step skips the fifth character.
                value += home;
                i += 4;
            } else {
                value += c;
            }
        }
        // A later assignment replaces an earlier one, as it would in a shell.
        folder = value;
    }
    return folder.starts_with('/') ? folder : std::string();
}

std::string ScreenshotName(const std::tm& time, int earlier)
{
    char stamp[32];
    // When strftime returns 0 the buffer's content is unspecified, so it is made an empty string
    // before use.
    if (std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &time) == 0)
        stamp[0] = '\0';
    // Appended piece by piece: GCC 12 at -O3 warns falsely on "text" + std::string temporaries.
    std::string name = "volantis-";
    name += stamp;
    // The first shot of a second has no number; the next ones end in "-1.png", "-2.png" and so on.
    if (earlier > 0) {
        name += '-';
        name += std::to_string(earlier);
    }
    name += ".png";
    return name;
}

std::filesystem::path SaveScreenshotFile(const std::filesystem::path& folder, const std::tm& time,
                                         std::span<const std::uint8_t> bytes)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        Fail(folder, error.value());
    for (int earlier = 0; earlier < MaxPerSecond; ++earlier) {
        const std::filesystem::path path = folder / ScreenshotName(time, earlier);
        // O_EXCL checks and creates in one step, so an existing picture is never overwritten, even
        // when two games save in the same second. A taken name moves on to the next number.
        TFileHandle file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        if (file.Get() < 0) {
            if (errno == EEXIST)
                continue;
            Fail(folder, errno);
        }
        if (!WriteAll(file.Get(), bytes) || !file.Close()) {
            // Saved first, since unlink may change errno and the message would then give the wrong
            // reason.
            const int cause = errno;
            ::unlink(path.c_str());
            Fail(folder, cause);
        }
        return path;
    }
    // Reached only when all MaxPerSecond names are taken.
    Fail(folder, EEXIST);
}
