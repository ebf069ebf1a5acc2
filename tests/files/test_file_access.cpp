// One whole write through the seam: a write that takes nothing is a full disk, and a signal that
// fails a write or cuts it short gives it up only when the caller says so.
#include "files/FileAccess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {
// A write(2) that plays the answers given, one per call, and keeps what each call took.
struct TScriptedWrite {
    struct TAnswer {
        std::ptrdiff_t Taken; // -1: fails with Error
        int Error = 0;
    };
    std::vector<TAnswer> Answers;
    std::string Written;
    std::size_t Calls = 0;
    TWriteCall Call()
    {
        return [this](TFileHandle, const void* bytes, std::size_t size) -> std::ptrdiff_t {
            if (Calls >= Answers.size()) {
                ADD_FAILURE() << "written again after answer " << Calls;
                errno = EIO;
                return -1;
            }
            const TAnswer answer = Answers[Calls++];
            if (answer.Taken < 0) {
                errno = answer.Error;
                return -1;
            }
            const auto taken = std::min(static_cast<std::size_t>(answer.Taken), size);
            Written.append(static_cast<const char*>(bytes), taken);
            return static_cast<std::ptrdiff_t>(taken);
        };
    }
};
} // namespace

TEST(WriteAll, EachAnswerOfTheSystemAndWhetherTheCallerGivesUp)
{
    using A = TScriptedWrite::TAnswer;
    struct Case {
        const char* What;
        std::vector<A> Answers;
        bool GiveUp;
        int Result;
        std::string Written;
    };
    const Case cases[] = {
        {"all at once", {{6}}, false, 0, "abcdef"},
        {"in parts", {{2}, {3}, {1}}, false, 0, "abcdef"},
        {"a write that takes nothing", {{2}, {0}}, false, ENOSPC, "ab"},
        {"a write that takes nothing, giving up", {{0}}, true, ENOSPC, ""},
        {"a full disk", {{4}, {-1, ENOSPC}}, false, ENOSPC, "abcd"},
        {"a signal, going on", {{-1, EINTR}, {6}}, false, 0, "abcdef"},
        {"a signal, giving up", {{-1, EINTR}}, true, EINTR, ""},
        {"cut short by a signal, going on", {{3}, {3}}, false, 0, "abcdef"},
        // The rest would wait for the reader that holds it up: not asked for again.
        {"cut short by a signal, giving up", {{3}}, true, EINTR, "abc"},
        {"the last part needs no giving up", {{6}}, true, 0, "abcdef"},
    };
    for (const Case& c : cases) {
        TScriptedWrite write{c.Answers, {}, 0};
        const int result = WriteAll(
            7, "abcdef", [&] { return c.GiveUp; }, write.Call());
        EXPECT_EQ(result, c.Result) << c.What;
        EXPECT_EQ(write.Written, c.Written) << c.What;
        EXPECT_EQ(write.Calls, c.Answers.size()) << c.What;
    }
}

TEST(WriteAll, WithoutAGiveUpASignalNeverEndsTheWrite)
{
    TScriptedWrite write{{{-1, EINTR}, {2}, {-1, EINTR}, {4}}, {}, 0};
    EXPECT_EQ(WriteAll(7, "abcdef", {}, write.Call()), 0);
    EXPECT_EQ(write.Written, "abcdef");
}
