// Links to a moment: `&t=SECONDS` after a flight's code, outside its checked code; read to the
// tick it names, refused (with why) when not a number or beyond the flight, and written back.
#include "flights/FlightMoment.h"

#include <gtest/gtest.h>

// Splitting looks for `&t=` only behind a `#flight=` code: a `&t=5` in the page's own query, or
// one inside a plain file path, stays part of Flight.
TEST(FlightMoment, TheMomentStandsAfterTheCodeOnly)
{
    struct Case {
        std::string Link, Flight;
        // nullopt means the link has no `&t=`; an empty string means `&t=` stands there with
        // nothing after it, which MomentTick then refuses as not a number.
        std::optional<std::string> Seconds;
    };
    for (const Case& c : {
             Case{"https://e.org/v/#flight=AbC&t=41.5", "https://e.org/v/#flight=AbC", "41.5"},
             Case{"#flight=AbC&t=", "#flight=AbC", ""},
             Case{"#flight=AbC", "#flight=AbC", std::nullopt},
             Case{"https://e.org/?a=1&t=5#flight=AbC", "https://e.org/?a=1&t=5#flight=AbC",
                  std::nullopt},
             Case{"flights/f&t=3.input", "flights/f&t=3.input", std::nullopt},
         }) {
        const TFlightMoment moment = SplitFlightMoment(c.Link);
        EXPECT_EQ(moment.Flight, c.Flight) << c.Link;
        EXPECT_EQ(moment.Seconds, c.Seconds) << c.Link;
    }
}

TEST(FlightMoment, SecondsNameATickOrAreToldWhy)
{
    struct Case {
        std::string Seconds;
        std::optional<std::int64_t> Tick;
        std::string Why;
    };
    // A second is 200 ticks, so 41.5 gives 8300, and a part of a tick is dropped: 0.004 s is 0.8
    // of a tick and gives 0. The flight has 12000 ticks, so 59.995 names the last one, 11999, and
    // 60 is already beyond it.
    for (const Case& c : {
             Case{"0", 0, ""},
             Case{"41.5", 8300, ""},
             Case{"0.005", 1, ""},
             Case{"0.004", 0, ""},
             Case{"59.995", 11999, ""},
             Case{"60", std::nullopt, "beyond the flight's end (60 s)"},
             Case{"99999999", std::nullopt, "beyond the flight's end"},
             Case{"1.2345", std::nullopt, "not a number"},
             Case{"", std::nullopt, "not a number"},
             Case{"-1", std::nullopt, "not a number"},
             Case{"1e3", std::nullopt, "not a number"},
             Case{"4.", std::nullopt, "not a number"},
             Case{".5", std::nullopt, "not a number"},
             Case{"1234567890", std::nullopt, "not a number"},
             Case{std::string(5000, '7'), std::nullopt, "t=77777777777777777777... is not"},
         }) {
        std::string why;
        EXPECT_EQ(MomentTick(c.Seconds, 12000, why), c.Tick) << c.Seconds;
        // An empty Why is found in any text, so the accepted rows check the tick alone.
        EXPECT_NE(why.find(c.Why), std::string::npos) << c.Seconds << ": " << why;
        // The refused text is quoted cut short, so 5000 digits in a link cannot flood the message.
        EXPECT_LT(why.size(), 200u);
    }
}

TEST(FlightMoment, AMomentWrittenReadsBackToItsTick)
{
    EXPECT_EQ(MomentSeconds(8300), "41.5");
    EXPECT_EQ(MomentSeconds(1), "0.005");
    EXPECT_EQ(MomentSeconds(400), "2");
    // The old `&t=3` is replaced, not followed by a second one; 8301 / 200 = 41.505.
    EXPECT_EQ(FlightMomentLink("https://e.org/#flight=AbC&t=3", 8301),
              "https://e.org/#flight=AbC&t=41.505");
    // Tick 0 is written as no `&t=` at all, which is why the loop below reads a missing moment as
    // "0".
    EXPECT_EQ(FlightMomentLink("#flight=AbC", 0), "#flight=AbC");
    for (std::int64_t tick = 0; tick < 1000; ++tick) {
        std::string why;
        ASSERT_EQ(
            MomentTick(SplitFlightMoment(FlightMomentLink("#flight=A", tick)).Seconds.value_or("0"),
                       1000, why),
            tick);
    }
}
