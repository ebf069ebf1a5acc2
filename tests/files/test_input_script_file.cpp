// Recorded flights read for --play, --timedemo and the replay: only a regular file of bounded size,
// opened without blocking, and every message "cannot read FILE: reason" or "FILE:LINE: what" in
// printable ASCII, whatever the file holds.
#include "FifoWatch.h"
#include "files/InputScriptFile.h"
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
        std::string pattern = (fs::temp_directory_path() / "volantis-flight-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    void Put(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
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

    fs::path dir;
};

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
    large.resize(MaxInputScriptBytes + 1, 'x');
    Put("large", large);
    Put("bad", "1-20 39\n30-x 32\n");
    Put("nul", std::string("1-2 39\n\n3-4 3\0,4\n", 17));
    Put("escape", "1-2 39\n\x1b]2;owned\x07-9 39\n");
    Put("del", "1-2 39\n3-\x7f 39\n");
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
    EXPECT_EQ(ReadInputScriptFile(Path("flight")).LastTick(), 9);
}

TEST_F(InputScriptFile, AFileTheUserMayNotReadIsToldSo)
{
    Put("secret", "1-5 39\n");
    ASSERT_EQ(chmod(Path("secret").c_str(), 0), 0);
    // As root every file is readable: the check runs as nobody.
    const pid_t pid = fork();
    if (pid == 0) {
        if (geteuid() == 0 && setuid(65534) != 0)
            _exit(2);
        _exit(Message(Path("secret")) == "cannot read " + Path("secret") + ": Permission denied"
                  ? 0
                  : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A flight named on the command line: a path that exists is read as a file even when its name could
// be a code; otherwise a link or bare code is decoded, and anything else is a missing file.
TEST_F(InputScriptFile, AFlightIsAFileThatExistsOrElseALink)
{
    const std::string code = EncodeFlightCode(TInputScript::Parse(
        "1-40 39\n20-30 stick 100 -100\n25-35 button 2\n30-45 32,37\n41-50 none\n"));
    for (const std::string& link :
         {code, "#flight=" + code, "https://example.org/volantis/#flight=" + code})
        EXPECT_EQ(ReadRecordedFlight(link).LastTick(), 50) << link;

    Put(code, "1-7 32\n");
    EXPECT_EQ(ReadRecordedFlight(Path(code)).LastTick(), 7);
    const std::string here = fs::current_path();
    fs::current_path(dir);
    EXPECT_EQ(ReadRecordedFlight(code).LastTick(), 7) << "the file in the working folder";
    fs::current_path(here);

    std::string changed = code;
    changed[3] = changed[3] == 'A' ? 'B' : 'A';
    const std::string damaged =
        "the flight link is damaged (cut short or changed): nothing of it is played";
    const struct {
        std::string Argument, Message;
    } cases[] = {
        {"#flight=" + changed, damaged},
        {"https://example.org/#flight=" + code.substr(0, code.size() - 1), damaged},
        {changed, "no file '" + changed + "', and as a flight link: " + damaged},
        {"https://example.org/#flight=AQ", damaged},
        {"https://example.org/", "cannot read https://example.org/: No such file or directory"},
        {Path("missing"), "cannot read " + Path("missing") + ": No such file or directory"},
        // A missing file whose name has a '#' is told as missing too.
        {"flights/#1.rec", "no file 'flights/#1.rec', and as a flight link: not a flight link: "
                           "its fragment does not start with #flight="},
        // An address is no file's name.
        {"https://example.org/volantis/#level=2",
         "not a flight link: its fragment does not start with #flight="},
        // A link whose '#' was percent-encoded on its way is a link.
        {"https://example.org/%23flight=" + changed, damaged},
        // A long argument is cut in the message.
        {std::string(120000, 'a') + "/x",
         "cannot read " + std::string(57, 'a') + "...: File name too long"},
        {std::string(120000, 'A') + "#",
         "no file '" + std::string(57, 'A') +
             "...', and as a flight link: not a flight link: its fragment does not start with "
             "#flight="},
    };
    for (const auto& c : cases) {
        std::string message;
        try {
            ReadRecordedFlight(c.Argument);
        } catch (const std::exception& e) {
            message = e.what();
        }
        EXPECT_EQ(message, c.Message) << c.Argument;
    }
}

// A file holding a link, as --share writes one, is read as that link; a file or standard input
// that holds no tick is refused, whatever its kind.
TEST_F(InputScriptFile, AFileHoldingALinkPlaysItAndAFlightWithoutTicksIsRefused)
{
    const std::string recording = "1-40 39\n20-30 stick 100 -100\n41-50 none\n";
    const std::string code = EncodeFlightCode(TInputScript::Parse(recording));
    const struct {
        const char* Name;
        std::string Text;
    } links[] = {
        {"fragment", "#flight=" + code + "\n"},
        {"whole link", "https://example.org/volantis/#flight=" + code + "\n"},
        {"bare code", code},
        {"percent-encoded", "https://example.org/volantis/%23flight=" + code},
        {"CR LF and a byte-order mark", "\xEF\xBB\xBF#flight=" + code + "\r\n"},
        {"blank lines around it", "\n\n  #flight=" + code + "\n\n"},
        {"a recording with a byte-order mark", "\xEF\xBB\xBF" + recording},
    };
    for (const auto& l : links) {
        SCOPED_TRACE(l.Name);
        Put("flight", l.Text);
        EXPECT_EQ(ReadRecordedFlight(Path("flight")).LastTick(), 50);
    }

    const std::string none = ": the flight holds no ticks: there is nothing to play";
    std::string changed = "#flight=" + code;
    changed[10] = changed[10] == 'A' ? 'B' : 'A';
    const struct {
        const char* Name;
        std::string Text, Message;
    } refused[] = {
        {"empty", "", none},
        {"comments only", "# a flight\n\n  # to come\n", none},
        {"a comment without blanks", "#nothing", none},
        {"a damaged link", changed + "\n",
         ": the flight link is damaged (cut short or changed): nothing of it is played"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.Name);
        Put("flight", r.Text);
        std::string message;
        try {
            ReadRecordedFlight(Path("flight"));
        } catch (const std::exception& e) {
            message = e.what();
        }
        EXPECT_EQ(message, Path("flight") + r.Message);
    }
    // The kernel's files say they are empty, whatever they show.
    EXPECT_THROW(
        {
            try {
                ReadRecordedFlight("/proc/self/status");
            } catch (const std::exception& e) {
                EXPECT_EQ(std::string(e.what()), "/proc/self/status" + none);
                throw;
            }
        },
        std::runtime_error);
}

namespace {
// What ReadRecordedFlight("-") makes of these bytes on standard input: the ticks, or the message.
std::string FromStandardInput(const std::string& bytes)
{
    int pipeEnds[2];
    EXPECT_EQ(pipe(pipeEnds), 0);
    const pid_t writer = fork();
    if (writer == 0) {
        close(pipeEnds[0]);
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = write(pipeEnds[1], bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                _exit(0); // the reader stopped early
            done += static_cast<std::size_t>(n);
        }
        _exit(0);
    }
    close(pipeEnds[1]);
    const int saved = dup(STDIN_FILENO);
    dup2(pipeEnds[0], STDIN_FILENO);
    close(pipeEnds[0]);
    std::string outcome;
    try {
        outcome = std::to_string(ReadRecordedFlight("-").LastTick()) + " ticks";
    } catch (const std::exception& e) {
        outcome = e.what();
    }
    dup2(saved, STDIN_FILENO);
    close(saved);
    waitpid(writer, nullptr, 0);
    return outcome;
}
} // namespace

// "-" reads standard input to its end: a link too long for one argument, a recording, or nothing.
TEST_F(InputScriptFile, StandardInputHoldsALinkOrARecording)
{
    // About 300 KiB of link, more than Linux passes as one argument.
    std::string busy;
    for (int t = 1; t <= 40000; ++t)
        busy += std::to_string(t) + '-' + std::to_string(t) + " stick " +
                std::to_string(t % 2 ? 3000 : -3000) + " 0\n";
    const std::string code = EncodeFlightCode(TInputScript::Parse(busy));
    ASSERT_GT(code.size(), 128u * 1024);
    std::string large(MaxInputScriptBytes + 1, '#');
    const struct {
        const char* Name;
        std::string Bytes, Outcome;
    } cases[] = {
        {"a long link", "https://example.org/#flight=" + code + "\n", "40000 ticks"},
        {"a recording", "1-5 39\n7-9 none\n", "9 ticks"},
        {"nothing", "", "standard input: the flight holds no ticks: there is nothing to play"},
        {"a bad line", "1-5 39\nx\n", "standard input:2: expected A-B"},
        {"too much", large,
         "cannot read standard input: it is larger than " + std::to_string(MaxInputScriptBytes) +
             " bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(FromStandardInput(c.Bytes), c.Outcome);
    }
}
