// Recorded flights read for --play, --timedemo and the replay: only a regular file of bounded size,
// opened without blocking, and every message "cannot read FILE: reason" or "FILE:LINE: what" in
// printable ASCII, whatever the file holds.
#include "FifoWatch.h"
#include "app/files/InputScriptFile.h"
#include "flights/FlightLink.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
class InputScriptFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the unique name over the X's in place, so it needs a string it may
        // change.
        std::string pattern = (fs::temp_directory_path() / "volantis-flight-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    void Put(const std::string& name, const std::string& bytes) const
    {
        // Binary mode keeps NUL and control bytes as given. The temporary stream closes at the end
        // of the statement, so the bytes are in the file before a test reads it.
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    // The message ReadInputScriptFile gives, or "" when it reads the file.
    static std::string Message(const std::string& path)
    {
        // Success and an empty message look alike here, so an expected message must not be empty.
        try {
            ReadInputScriptFile(path);
            return "";
        } catch (const std::exception& e) {
            return e.what();
        }
    }

    fs::path dir;
};

// A line break counts as unprintable too, which holds each message to one line.
bool Printable(const std::string& text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f)
            return false;
    return true;
}
} // namespace

TEST_F(InputScriptFile, WhatIsNoFlightIsToldWithTheFileAndTheReason)
{
    fs::create_directory(Path("folder"));
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    std::string large = "1-5 39\n#";
    // One byte over the limit. The filler stands behind a #, as in the test of the largest size,
    // so the size alone is what gets this file refused.
    large.resize(MaxInputScriptBytes + 1, 'x');
    Put("large", large);
    Put("bad", "1-20 39\n30-x 32\n");
    Put("nul", std::string("1-2 39\n\n3-4 3\0,4\n", 17));
    // Printed raw, these bytes would set a terminal's title; the message must show them as \x1b
    // and \x07.
    Put("escape", "1-2 39\n\x1b]2;owned\x07-9 39\n");
    Put("del", "1-2 39\n3-\x7f 39\n");
    // The message cuts a number after 40 characters and adds dots; the next file has exactly 40
    // and must be shown without them.
    Put("long", "1-2 " + std::string(5000, '7') + "\n");
    Put("longest", "1-2 " + std::string(40, '7') + "\n");
    struct Case {
        std::string Path, Message;
    };
    for (const Case& c : {
             Case{Path("missing"),
                  "cannot read " + Path("missing") + ": No such file or directory"},
             Case{Path("folder"), "cannot read " + Path("folder") + ": it is a directory"},
             Case{"/dev/zero", "cannot read /dev/zero: it is not a regular file"},
             // Opened without waiting for a writer.
             Case{Path("fifo"), "cannot read " + Path("fifo") + ": it is not a regular file"},
             Case{Path("large"), "cannot read " + Path("large") + ": it is larger than " +
                                     std::to_string(MaxInputScriptBytes) + " bytes"},
             Case{Path("bad"), Path("bad") + ":2: bad number 'x'"},
             Case{Path("nul"), Path("nul") + ":3: bad number '3\\x00'"},
             Case{Path("escape"), Path("escape") + ":2: bad number '\\x1b]2;owned\\x07'"},
             Case{Path("del"), Path("del") + ":2: bad number '\\x7f'"},
             Case{Path("long"), Path("long") + ":1: bad number '" + std::string(40, '7') + "'..."},
             // Shown whole up to the length that is cut.
             Case{Path("longest"),
                  Path("longest") + ":1: bad number '" + std::string(40, '7') + "'"},
         }) {
        // Made afresh before each read, so a wait is blamed on the case that caused it.
        TFifoWatch watch(Path("fifo"));
        const std::string message = Message(c.Path);
        EXPECT_FALSE(watch.Waited()) << c.Path << ": the read waited for a writer";
        EXPECT_EQ(message, c.Message);
        EXPECT_TRUE(Printable(message)) << message;
    }
}

TEST_F(InputScriptFile, AFlightOfTheLargestSizeIsRead)
{
    std::string flight = "1-5 39\n7-9 none\n#";
    flight.resize(MaxInputScriptBytes, 'x');
    Put("flight", flight);
    // Tick 9 comes from the second line, so the script before the filler was really parsed.
    EXPECT_EQ(ReadInputScriptFile(Path("flight")).LastTick(), 9);
}

TEST_F(InputScriptFile, AFileTheUserMayNotReadIsToldSo)
{
    Put("secret", "1-5 39\n");
    ASSERT_EQ(chmod(Path("secret").c_str(), 0), 0);
    // As root every file is readable: the check runs as nobody.
    const pid_t pid = fork();
    // The change of user cannot be taken back, so a child process makes it. It reports through its
    // exit code: 0 for the right message, 1 for another, 2 when the user could not be changed.
    // Leaving by _exit keeps it from running on into TearDown and the remaining tests.
    if (pid == 0) {
        if (geteuid() == 0 && setuid(65534) != 0)
            _exit(2);
        _exit(Message(Path("secret")) == "cannot read " + Path("secret") + ": Permission denied"
                  ? 0
                  : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal fails as well. On Linux the printed status is the exit code times
    // 256, so 256 means a wrong message and 512 a failed change of user.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A flight named on the command line: a path that exists is read as a file even when its name could
// be a code; otherwise a link or bare code is decoded, and anything else is a missing file.
TEST_F(InputScriptFile, AFlightIsAFileThatExistsOrElseALink)
{
    // The code's flight ends at tick 50 and the file's below at tick 7, so LastTick tells which of
    // the two was read.
    const std::string code = EncodeFlightCode(TInputScript::Parse(
        "1-40 39\n20-30 stick 100 -100\n25-35 button 2\n30-45 32,37\n41-50 none\n"));
    for (const std::string& link :
         {code, "#flight=" + code, "https://example.org/volantis/#flight=" + code})
        EXPECT_EQ(ReadRecordedFlight(link).LastTick(), 50) << link;

    Put(code, "1-7 32\n");
    EXPECT_EQ(ReadRecordedFlight(Path(code)).LastTick(), 7);
    const std::string here = fs::current_path();
    // The bare name finds the file only from inside its folder. The working folder belongs to the
    // whole process, so it is put back before the cases below, which expect no such file, and
    // before TearDown deletes the folder.
    fs::current_path(dir);
    EXPECT_EQ(ReadRecordedFlight(code).LastTick(), 7) << "the file in the working folder";
    fs::current_path(here);

    std::string changed = code;
    // Picks a letter that differs from the one there, so the code is changed whatever it held.
    changed[3] = changed[3] == 'A' ? 'B' : 'A';
    const std::string damaged =
        "the flight link is damaged (cut short or changed): nothing of it is played";
    // A bare argument could be a file name or a code, so its message gives both reasons, with the
    // name cut to 24 characters. With #flight= only the damage is told, and an address without it
    // is taken for a file path.
    const struct {
        std::string Argument, Message;
    } cases[] = {
        {"#flight=" + changed, damaged},
        {"https://example.org/#flight=" + code.substr(0, code.size() - 1), damaged},
        {changed, "no file '" + changed.substr(0, 24) + "...', and as a flight link: " + damaged},
        {"https://example.org/#flight=AQ", damaged},
        {"https://example.org/", "cannot read https://example.org/: No such file or directory"},
        {Path("missing"), "cannot read " + Path("missing") + ": No such file or directory"},
    };
    for (const auto& c : cases) {
        // Stays empty when nothing is thrown, which matches no case and so fails.
        std::string message;
        try {
            ReadRecordedFlight(c.Argument);
        } catch (const std::exception& e) {
            message = e.what();
        }
        EXPECT_EQ(message, c.Message) << c.Argument;
    }
}
