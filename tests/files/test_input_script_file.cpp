// Recorded flights read for --play, --timedemo and the replay: only a regular file of bounded size,
// opened without blocking, and every message "cannot read FILE: reason" or "FILE:LINE: what" in
// printable ASCII, whatever the file holds.
#include "FilesTest.h"
#include "files/InputScriptFile.h"
#include "flights/FlightLink.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {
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
    std::string large = "1-5 39\n#";
    large.resize(MaxInputScriptBytes + 1, 'x');
    Put("large", large);
    Put("bad", "1-20 39\n30-x 32\n");
    Put("zero-byte", std::string("1-2 39\n\n3-4 3\0,4\n", 17));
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
             Case{Path("large"), "cannot read " + Path("large") + ": it is larger than " +
                                     std::to_string(MaxInputScriptBytes) + " bytes"},
             Case{Path("bad"), Path("bad") + ":2: bad number 'x'"},
             Case{Path("zero-byte"), Path("zero-byte") + ":3: bad number '3\\x00'"},
             Case{Path("escape"), Path("escape") + ":2: bad number '\\x1b]2;owned\\x07'"},
             Case{Path("del"), Path("del") + ":2: bad number '\\x7f'"},
             Case{Path("long"), Path("long") + ":1: bad number '" + std::string(40, '7') + "'..."},
             // Shown whole up to the length that is cut.
             Case{Path("longest"),
                  Path("longest") + ":1: bad number '" + std::string(40, '7') + "'"},
         }) {
        const std::string message = Message(c.Path);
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
    const fs::path here = fs::current_path();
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
}
