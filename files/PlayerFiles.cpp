/*
 * Finds and reads the player's settings, remembered window state and controller mappings, turning
 * trouble into messages instead of exceptions of its own. LoadPlayerFiles comes first: it settles
 * both paths and fills TPlayerFiles, which ReadControllerMappings then needs for the mappings'
 * name and the folder a relative name starts from. Both read through ReadText, where an empty
 * optional means that the caller's fallback stands. TWindowMemory goes the other way and writes
 * changed state back.
 */
#include "files/PlayerFiles.h"

#include "files/FileAccess.h"

#include <string_view>

namespace {
void Tell(std::ostream& messages, const std::string& path,
          const std::vector<TSettingsProblem>& problems)
{
    // One string and one write: the message stream may write every piece at once.
    std::string told;
    for (std::size_t i = 0; i < problems.size() && i < MaxToldProblems; ++i)
        told += "volantis: " + path + ':' + std::to_string(problems[i].Line) + ": " +
                problems[i].Text + '\n';
    // With 11 problems, ten are told and the last line says "1 more problem"; with 12 it says "2
    // more problems". No problems leave the string empty.
    if (problems.size() > MaxToldProblems)
        told += "volantis: " + path + ": " + std::to_string(problems.size() - MaxToldProblems) +
                (problems.size() == MaxToldProblems + 1 ? " more problem" : " more problems") +
                " not told\n";
    messages << told;
}

// The text of a file, or nothing (told unless the file is missing and that is allowed).
std::optional<std::string> ReadText(const std::string& path, std::size_t maxBytes,
                                    bool missingIsFine, std::string_view whatApplies,
                                    std::ostream& messages)
{
    TFileRead read = ReadWholeFile(path, maxBytes);
    if (read.Result == TFileRead::TResult::Ok)
        return std::move(read.Bytes);
    // A missing file is quiet only if the caller allows it; other failures, such as a file over
    // maxBytes, are told even then.
    if (!(missingIsFine && read.Result == TFileRead::TResult::Missing))
        messages << "volantis: " << path << ": cannot read it: " << read.Error << "; "
                 << whatApplies << '\n';
    return std::nullopt;
}
} // namespace

std::string SettingsFilePath(const TEnvironment& env)
{
    const std::string base = ConfigFolder(env);
    // An empty base must stay empty, or the path would start at the root folder; callers take an
    // empty path as no file.
    return base.empty() ? "" : base + "/" + std::string(GameFolderName()) + "/volantis.conf";
}

std::string StateFilePath(const TEnvironment& env)
{
    const std::string base = StateFolder(env);
    return base.empty() ? "" : base + "/" + std::string(GameFolderName()) + "/state";
}

TPlayerFiles LoadPlayerFiles(const std::string& configFile, const TEnvironment& env,
                             const TKeyNameResolver& keyFromName, std::ostream& messages)
{
    TPlayerFiles files;
    files.SettingsPath = configFile.empty() ? SettingsFilePath(env) : configFile;
    files.StatePath = StateFilePath(env);
    // Set before reading, so these stay when there is no path or the file cannot be read.
    files.Settings = DefaultPlayerSettings(keyFromName);
    // A file named by the caller must exist, so its absence is told.
    if (!files.SettingsPath.empty())
        if (auto text = ReadText(files.SettingsPath, MaxSettingsFileSize, configFile.empty(),
                                 "the default settings apply", messages)) {
            std::vector<TSettingsProblem> problems;
            files.Settings = ReadPlayerSettings(*text, keyFromName, problems);
            Tell(messages, files.SettingsPath, problems);
        }
    if (!files.StatePath.empty())
        if (auto text = ReadText(files.StatePath, MaxStateFileSize, true,
                                 "the window starts as by default", messages)) {
            std::vector<TSettingsProblem> problems;
            files.Remembered = ReadRememberedState(*text, problems);
            Tell(messages, files.StatePath, problems);
        }
    return files;
}

std::optional<std::string> ReadControllerMappings(const TPlayerFiles& files,
                                                  const TEnvironment& env, std::ostream& messages)
{
    std::string path = files.Settings.ControllerMappings;
    if (path.empty())
        return std::nullopt;
    if (path.starts_with("~/")) {
        // Dropping only the "~" keeps the slash: "~/pads.txt" in /home/ann becomes
        // /home/ann/pads.txt.
        path = HomeFolder(env) + path.substr(1);
    } else if (!IsAbsolutePath(path)) {
        const auto slash = LastFolderSeparator(files.SettingsPath);
        // The separator is kept, so "pads.txt" beside /etc/v/volantis.conf is /etc/v/pads.txt. A
        // settings path without a folder leaves the name relative to the working directory.
        if (slash != std::string::npos)
            path = files.SettingsPath.substr(0, slash + 1) + path;
    }
    return ReadText(path, MaxMappingsFileSize, false, "no controller mappings added", messages);
}

void TWindowMemory::Remember(const TRememberedState& state)
{
    if (state == held_ || path_.empty())
        return;
    // Taken before the write, so a state that could not be written is not tried, or complained
    // about, again until it changes.
    held_ = state;
    std::string error;
    if (!WriteFileAtomically(path_, RememberedStateText(state), error))
        messages_ << "volantis: " << path_ << ": cannot write it: " << error
                  << "; the window is not remembered\n";
}
