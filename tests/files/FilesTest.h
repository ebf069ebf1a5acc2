#pragma once

#include "TestFolder.h"
#include "files/FlightFiles.h"
#include "files/InputScriptFile.h"
#include "flights/InputScript.h"
#include "platform/UserFolders.h"
#include "support/StandInEnvironment.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The files' tests, each in a fresh folder of its own: one fixture per suite, shared by the tests
// every system runs and those of one system (tests/files/posix, tests/files/windows).
class TFilesTest : public ::testing::Test {
protected:
    // name in the test's folder, UTF-8 kept as it is.
    std::string Path(const std::string& name) const { return dir.string() + "/" + name; }
    // Writes the file, making the folders up to it.
    void Put(const std::string& name, const std::string& bytes) const
    {
        std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    std::string Get(const std::string& name) const { return Read(Path(name)); }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The files in a folder besides the named one: left-over temporary files.
    std::vector<std::string> Others(const std::string& folder, const std::string& name) const
    {
        std::vector<std::string> others;
        for (const auto& entry : std::filesystem::directory_iterator(Path(folder)))
            if (entry.path().filename() != name)
                others.push_back(entry.path().filename().string());
        return others;
    }
    // A trace and a recording that name the played flight (or not): each pair is refused before
    // anything is made, naming the option; the flight stays as it was, and new.csv and
    // new.input are not left behind.
    struct TSameFile {
        std::string Trace, Record, Named;
    };
    void ExpectSameFileRefused(const std::string& played, const std::vector<TSameFile>& cases) const
    {
        const std::string before = Read(played);
        for (const TSameFile& c : cases) {
            try {
                TFlightFiles files(c.Trace, c.Record, std::cerr, played);
                ADD_FAILURE() << c.Trace << " and " << c.Record << " accepted";
            } catch (const EFlightFilesError& e) {
                EXPECT_TRUE(e.UsageError);
                EXPECT_EQ(std::string(e.what()), "the flight to play and " + c.Named +
                                                     " name the same file: " +
                                                     (c.Named == "--trace" ? c.Trace : c.Record));
            }
            EXPECT_EQ(Read(played), before) << c.Trace << " " << c.Record;
            EXPECT_FALSE(std::filesystem::exists(Path("new.csv")));
            EXPECT_FALSE(std::filesystem::exists(Path("new.input")));
        }
    }
    // A stand-in for getenv.
    static TEnvironment Env(std::map<std::string, std::string> vars)
    {
        return StandInEnvironment(std::move(vars));
    }
    // The home, the settings' and the state's folders in the test's folder, as either system
    // names them: the files are then in GameFolder("config") and GameFolder("state").
    TEnvironment HomeEnv() const
    {
        return Env({{"HOME", Path("home")},
                    {"XDG_CONFIG_HOME", Path("config")},
                    {"XDG_STATE_HOME", Path("state")},
                    {"USERPROFILE", Path("home")},
                    {"APPDATA", Path("config")},
                    {"LOCALAPPDATA", Path("state")}});
    }
    // The game's own folder in folder ("volantis" on Linux, "Volantis" on Windows).
    static std::string GameFolder(const std::string& folder)
    {
        return folder + "/" + std::string(GameFolderName());
    }

    const TTestFolder folder_{"volantis-files"};
    const std::filesystem::path dir = folder_.Path();
};

class PlayerFiles : public TFilesTest {};
class InputScriptFile : public TFilesTest {
protected:
    // The message ReadInputScriptFile gives, or "" when it reads the file.
    static std::string Message(const std::string& path)
    {
        try {
            ReadInputScriptFile(path);
            return "";
        } catch (const std::exception& e) {
            return e.what();
        }
    }
};
class OutputFile : public TFilesTest {};
class ScreenshotFolderTest : public TFilesTest {
public:
    static std::tm Time(int year, int month, int day, int hour, int minute, int second)
    {
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = hour;
        t.tm_min = minute;
        t.tm_sec = second;
        return t;
    }
    static std::string Contents(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};
class FlightFiles : public TFilesTest {
protected:
    void SetUp() override { std::filesystem::create_directories(dir / "sub"); }
    // A tick's input with the key down.
    static TInputScript::TTickInput Key(int code)
    {
        TInputScript::TTickInput input;
        input.Keys[static_cast<std::size_t>(code)] = true;
        return input;
    }
    const std::filesystem::path& dir_ = dir;
};
