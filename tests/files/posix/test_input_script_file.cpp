// Recorded flights read where POSIX is needed: a FIFO and a device in the file's place, the user
// nobody, the kernel's files and standard input fed through a pipe.
#include "../FilesTest.h"
#include "FifoWatch.h"
#include "files/InputScriptFile.h"
#include "flights/FlightLink.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

TEST_F(InputScriptFile, WhatIsNoRegularFileIsToldWithoutWaiting)
{
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    for (const std::string& path : {std::string("/dev/zero"), Path("fifo")}) {
        TFifoWatch watch(Path("fifo"));
        const std::string message = Message(path);
        EXPECT_FALSE(watch.Waited()) << path << ": the read waited for a writer";
        EXPECT_EQ(message, "cannot read " + path + ": it is not a regular file");
    }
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

// The kernel's files say they are empty, whatever they show.
TEST_F(InputScriptFile, AKernelFileHoldsNoTicks)
{
    const std::string none = ": the flight holds no ticks: there is nothing to play";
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
