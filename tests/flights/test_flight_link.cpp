// A flight as a link: every flight comes back tick for tick, the codes stay short, and a link that
// is cut, changed, too large or of another version is told and nothing of it comes out.
#include "flights/FlightLink.h"
#include "flights/InputRecording.h"
#include "game/GameRig.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <vector>

namespace {
using TTick = TInputScript::TTickInput;
using TKind = EFlightLinkError::TKind;

std::string ReadGolden()
{
    std::ifstream in(VOLANTIS_GOLDEN_FLIGHT);
    EXPECT_TRUE(in) << "cannot read the golden flight " << VOLANTIS_GOLDEN_FLIGHT;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text --record writes for these ticks.
std::string Recorded(const std::vector<TTick>& ticks)
{
    std::ostringstream out;
    TInputRecordWriter writer(out);
    for (const TTick& t : ticks)
        writer.Add(t);
    writer.Finish();
    return out.str();
}

// A flight's changes at random moments, from a fixed seed; the raw generator alone, whose numbers
// the standard fixes (its distributions differ between libraries).
struct TRandomFlight {
    std::mt19937 random;
    std::uint32_t Below(std::uint32_t n) { return random() % n; }
};

// One minute of the game's keys changing five times a second on average, as --record writes it.
std::string BusyMinute()
{
    static constexpr int codes[] = {37, 72, 100, 39, 76, 102, 32, 90, 109, 107};
    TRandomFlight r{std::mt19937(20240611)};
    std::vector<TTick> ticks(12000);
    TTick held;
    int changes = 0;
    for (std::size_t t = 0; t < ticks.size(); ++t) {
        if (t > 0 && r.Below(40) == 0) { // a change every 40 ticks (200 ms) on average
            const int code = codes[r.Below(10)];
            held.Keys[code] = !held.Keys[code];
            ++changes;
        }
        ticks[t] = held;
    }
    EXPECT_GE(changes, 280);
    return Recorded(ticks);
}

// Everything a recording holds changing at once and apart: any key, the stick (held at 0 0
// too, and at its ends), any button, idle stretches.
std::string BusyEverything()
{
    TRandomFlight r{std::mt19937(7)};
    std::vector<TTick> ticks(20000);
    TTick held;
    for (TTick& tick : ticks) {
        for (std::uint32_t n = r.Below(64) == 0 ? 1 + r.Below(4) : 0; n > 0; --n) {
            switch (r.Below(4)) {
            case 0:
            case 1: {
                const std::size_t code = r.Below(256);
                held.Keys[code] = !held.Keys[code];
                break;
            }
            case 2: {
                static constexpr std::int32_t ends[] = {-32768, 32767, 0};
                held.StickHeld = r.Below(4) != 0;
                held.StickX = held.StickHeld
                                  ? (r.Below(2) ? ends[r.Below(3)]
                                                : static_cast<std::int32_t>(r.Below(65536)) - 32768)
                                  : 0;
                held.StickY = held.StickHeld ? ends[r.Below(3)] : 0;
                break;
            }
            default:
                held.Buttons ^= 1u << r.Below(32);
            }
        }
        tick = held;
    }
    ticks.resize(ticks.size() + 37); // idle at the end: the recording ends with `A-B none`
    return Recorded(ticks);
}

// The same input on every tick and the same length.
void ExpectSameFlight(const TInputScript& want, const TInputScript& got)
{
    ASSERT_EQ(got.LastTick(), want.LastTick());
    for (std::int64_t t = 1; t <= want.LastTick(); ++t)
        if (want.At(t) != got.At(t)) {
            ADD_FAILURE() << "tick " << t << " differs";
            return;
        }
}

// ---- links crafted by hand, framed as the format says: version | payload | CRC-32 ----

std::uint32_t Crc32(const std::vector<std::uint8_t>& bytes)
{
    std::uint32_t crc = 0xffffffff;
    for (std::uint8_t b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

std::string Framed(std::vector<std::uint8_t> bytes)
{
    const std::uint32_t crc = Crc32(bytes);
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
    static constexpr char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string code;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t group = std::uint32_t{bytes[i]} << 16;
        if (i + 1 < bytes.size())
            group |= std::uint32_t{bytes[i + 1]} << 8;
        if (i + 2 < bytes.size())
            group |= bytes[i + 2];
        const std::size_t chars = std::min<std::size_t>(4, (bytes.size() - i) * 8 / 6 + 1);
        for (std::size_t c = 0; c < chars; ++c)
            code += alphabet[(group >> (18 - 6 * c)) & 63];
    }
    return code;
}

void Varint(std::vector<std::uint8_t>& out, std::uint64_t v)
{
    for (; v >= 0x80; v >>= 7)
        out.push_back(static_cast<std::uint8_t>(v | 0x80));
    out.push_back(static_cast<std::uint8_t>(v));
}

// Bits appended least significant first, as the payload holds them.
struct TBits {
    std::vector<std::uint8_t>& Out;
    int Fill = 0;
    void Put(std::uint64_t v, int count)
    {
        for (int i = 0; i < count; ++i, Fill = (Fill + 1) & 7) {
            if (Fill == 0)
                Out.push_back(0);
            Out.back() = static_cast<std::uint8_t>(Out.back() | (((v >> i) & 1) << Fill));
        }
    }
};

TKind KindOf(std::string_view link)
{
    try {
        const TSharedFlight flight = DecodeFlightLink(link);
        ADD_FAILURE() << "decoded to " << flight.Ticks << " ticks";
    } catch (const EFlightLinkError& e) {
        EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << e.what();
        return e.Kind;
    }
    return TKind::Empty;
}
} // namespace

TEST(FlightLink, FlightsComeBackTickForTickAsRecordingsWriteThem)
{
    const struct {
        const char* Name;
        std::string Text;
    } flights[] = {
        {"golden", ReadGolden()},
        {"one tick", "1-1 32\n"},
        {"idle start", "50-60 39\n"},
        {"idle only", "1-100 none\n"},
        {"stick held at 0 0 then its ends", "1-5 stick 0 0\n6-9 stick -32768 32767\n"},
        {"every button", "1-3 button 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,"
                         "24,25,26,27,28,29,30,31,32\n4-4 button 32\n"},
        {"overlapping spans of a key, later stick winning",
         "1-10 39\n5-20 39,37\n3-8 stick 5 5\n4-6 stick -7 9\n"},
        {"a busy minute", BusyMinute()},
        {"everything busy", BusyEverything()},
    };
    for (const auto& f : flights) {
        SCOPED_TRACE(f.Name);
        const TInputScript flight = TInputScript::Parse(f.Text);
        ASSERT_GT(flight.LastTick(), 0);
        const std::string code = EncodeFlightCode(flight);
        const TSharedFlight shared = DecodeFlightLink(code);
        EXPECT_EQ(shared.Ticks, flight.LastTick());
        const TInputScript back = TInputScript::Parse(shared.Recording);
        ExpectSameFlight(flight, back);
        std::vector<TTick> ticks;
        for (std::int64_t t = 1; t <= flight.LastTick(); ++t)
            ticks.push_back(flight.At(t));
        EXPECT_EQ(shared.Recording, Recorded(ticks));
        EXPECT_EQ(EncodeFlightCode(back), code);
        // Every way of writing the link gives the same.
        for (const std::string& link :
             {FlightLink("", code), FlightLink("https://example.org/volantis/", code),
              "  " + FlightLink("http://127.0.0.1:8000/index.html?x=1", code) + "\n",
              // its '#' percent-encoded on the way
              "https://example.org/volantis/%23flight=" + code})
            EXPECT_EQ(DecodeFlightLink(link).Recording, shared.Recording) << link;
    }
}

TEST(FlightLink, ALinkOfVersionOneMadeTodayStillReads)
{
    // The golden flight's code when the format was made; links already passed on must keep
    // working, so a change of the layout needs a new version.
    constexpr std::string_view made =
        "AbgXByAEAAAgIgEHMoYmT2mhZDRmiWKhI0suACAAAB1ZcSQPFA-USSOKNAxrio1ZFAGA_Uay";
    const TInputScript golden = TInputScript::Parse(ReadGolden());
    EXPECT_EQ(EncodeFlightCode(golden), made);
    ExpectSameFlight(golden, TInputScript::Parse(DecodeFlightLink(made).Recording));
}

TEST(FlightLink, CodesAreShort)
{
    const std::string golden = EncodeFlightCode(TInputScript::Parse(ReadGolden()));
    const std::string busy = EncodeFlightCode(TInputScript::Parse(BusyMinute()));
    std::cout << "golden flight (3000 ticks): " << golden.size() << " characters of code\n"
              << "busy minute (12000 ticks, 5 key changes a second): "
              << FlightLink("", busy).size() << " characters of fragment\n";
    EXPECT_LT(golden.size(), 200u);
    EXPECT_LT(FlightLink("https://example.org/volantis/", busy).size(), 2000u);
}

TEST(FlightLink, EveryCutAndEveryChangedCharacterIsToldAsDamaged)
{
    // Codes of every length base64 allows: a multiple of four characters, or two or three more,
    // whose last character has bits to spare; short and long.
    const struct {
        const char* Name;
        std::string Flight;
        // Each character is changed into each of these but itself, and into characters no code
        // holds; the long code into a few only.
        std::string_view Into;
    } flights[] = {
        {"golden", ReadGolden(),
         "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"},
        {"busy minute", BusyMinute(), "AB_-9"},
        {"ten ticks", "1-10 32\n",
         "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"},
        {"a hundred", "1-100 39\n",
         "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"},
    };
    std::set<std::size_t> lengths;
    for (const auto& f : flights) {
        SCOPED_TRACE(f.Name);
        const std::string code = EncodeFlightCode(TInputScript::Parse(f.Flight));
        lengths.insert(code.size() % 4);
        for (std::size_t n = 0; n < code.size(); ++n) {
            SCOPED_TRACE(n);
            EXPECT_EQ(KindOf(FlightLink("", code.substr(0, n))), TKind::Damaged);
            for (const char c : std::string(f.Into) + "=+/ %#.") {
                if (c == code[n])
                    continue;
                std::string changed = code;
                changed[n] = c;
                // The first character holds the version's bits too: the check comes first.
                EXPECT_EQ(KindOf(FlightLink("", changed)), TKind::Damaged)
                    << "changed to '" << c << "'";
            }
        }
        EXPECT_EQ(KindOf(code + "A"), TKind::Damaged);
        EXPECT_EQ(KindOf(code + code), TKind::Damaged);
    }
    EXPECT_EQ(lengths, (std::set<std::size_t>{0, 2, 3}));
}

TEST(FlightLink, ForeignVersionsTooLargeAndNonLinksAreToldBeforeAnyUnpacking)
{
    const auto payload = [](std::uint8_t version, std::uint64_t ticks) {
        std::vector<std::uint8_t> bytes{version};
        Varint(bytes, ticks);
        bytes.push_back(0);        // no keys
        bytes.push_back(0);        // order 0
        TBits{bytes}.Put(0b01, 2); // one run of one tick holding nothing
        return bytes;
    };
    // The frame is the common CRC-32 (zlib's, PNG's) and base64url.
    const std::string digits = "123456789";
    EXPECT_EQ(Crc32({digits.begin(), digits.end()}), 0xcbf43926u);
    EXPECT_EQ(FramedFlightCode(payload(1, 1)), Framed(payload(1, 1)));
    const std::string good = Framed(payload(1, 1));
    ASSERT_EQ(DecodeFlightLink(good).Recording, "1-1 none\n");

    // A whole hour is the most a link holds.
    std::vector<std::uint8_t> hour{1};
    Varint(hour, MaxFlightLinkTicks);
    hour.push_back(0);
    hour.push_back(20); // order 20: 719999 is 0b1 then 20 bits
    TBits bits{hour};
    bits.Put(1, 1);
    bits.Put(MaxFlightLinkTicks - 1, 20);
    bits.Put(0, 1);
    EXPECT_EQ(DecodeFlightLink(Framed(hour)).Ticks, MaxFlightLinkTicks);

    // A recording of 255 keys held, one of them going and coming every tick: each tick writes a
    // line of some 900 bytes, past the 4 MiB a link may unpack to long before its last tick.
    std::vector<std::uint8_t> wide{1};
    Varint(wide, MaxFlightLinkTicks);
    Varint(wide, 256);
    for (int i = 0; i < 256; ++i)
        wide.push_back(0);
    wide.push_back(0);
    TBits w{wide};
    w.Put(1, 1); // a run of one tick
    w.Put(1, 1); // holding something
    for (int key = 1; key < 256; ++key) {
        w.Put(0, 1);
        w.Put(static_cast<std::uint64_t>(key), 8);
        w.Put(key < 255 ? 1 : 0, 1);
    }
    for (int run = 0; run < 8000; ++run) {
        w.Put(1, 1);
        w.Put(0, 1);
        w.Put(0, 8);
        w.Put(0, 1);
    }

    const struct {
        const char* Name;
        std::string Link;
        TKind Kind;
    } cases[] = {
        {"version 2", Framed(payload(2, 1)), TKind::ForeignVersion},
        {"version 0", Framed(payload(0, 1)), TKind::ForeignVersion},
        {"version 255 in a link", FlightLink("https://example.org/", Framed(payload(255, 1))),
         TKind::ForeignVersion},
        {"an hour and a tick", Framed(payload(1, MaxFlightLinkTicks + 1)), TKind::TooLarge},
        {"2^63 ticks", Framed(payload(1, std::uint64_t{1} << 63)), TKind::TooLarge},
        {"no ticks", Framed(payload(1, 0)), TKind::Damaged},
        {"unpacking past 4 MiB", Framed(wide), TKind::TooLarge},
        {"longer than any link", std::string(MaxFlightLinkChars + 4, 'A'), TKind::TooLarge},
        {"a varint that never ends",
         Framed({1, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}),
         TKind::Damaged},
        {"a good frame around nothing", Framed({}), TKind::Damaged},
        // Ticks claimed, runs past them: 1 tick and a run of 10,000,000 (order 0: 23 zeros,
        // a one, 23 bits), and 3 ticks in runs of 2 and 2.
        {"a run past the ticks claimed", "#flight=AQEAAAAAgICWGHoPKCM", TKind::Damaged},
        {"a last run past the ticks claimed", Framed([] {
             std::vector<std::uint8_t> bytes{1, 3, 0, 0};
             TBits runs{bytes};
             runs.Put(0b010, 3); // a run of 2 (Golomb of 1: 0 1 0)
             runs.Put(0, 1);     // holding nothing
             runs.Put(0b010, 3); // and another of 2, where 1 tick is left
             runs.Put(0b01, 2);  // the stick goes down ...
             runs.Put(0, 1);     // ... released: the change the run must have
             runs.Put(0, 1);
             return bytes;
         }()),
         TKind::Damaged},
        {"a byte after the last run", Framed([&] {
             auto bytes = payload(1, 1);
             bytes.push_back(0);
             return bytes;
         }()),
         TKind::Damaged},
        {"bits after the last run", Framed([&] {
             auto bytes = payload(1, 1);
             bytes.back() |= 0b100;
             return bytes;
         }()),
         TKind::Damaged},
        {"another fragment", "https://example.org/volantis/#level=2", TKind::NotALink},
        {"fragment without its name", "#" + good, TKind::NotALink},
        {"empty code", "#flight=", TKind::Damaged},
        {"blank", "  ", TKind::Damaged},
        {"padding", good + "==", TKind::Damaged},
        {"standard base64's characters", "+/" + good.substr(2), TKind::Damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(KindOf(c.Link), c.Kind);
    }
}

namespace {
// The outcome of a flight through the encoder, or of a link through the decoder: "code CODE" or
// "refused KIND: message".
template <class Step> std::string Outcome(const Step& step)
{
    try {
        return "code " + step();
    } catch (const EFlightLinkError& e) {
        return "refused " + std::to_string(static_cast<int>(e.Kind)) + ": " + e.what();
    }
}

// A flight whose stick moves every tick, n ticks, as its recording and as a link crafted here.
struct TCraftedFlight {
    std::string Recording, Code;
};

int StickX(std::int64_t tick)
{
    return tick % 2 == 1 ? 1000 : -1000;
}

std::string StickLine(std::int64_t tick)
{
    return std::to_string(tick) + '-' + std::to_string(tick) + " stick " +
           std::to_string(StickX(tick)) + " 0\n";
}

TCraftedFlight StickMovedEveryTick(std::int64_t n)
{
    TCraftedFlight f;
    std::vector<std::uint8_t> bytes{1};
    Varint(bytes, static_cast<std::uint64_t>(n));
    bytes.push_back(0); // no keys
    bytes.push_back(0); // order 0: every run is one tick, one bit
    TBits bits{bytes};
    for (std::int64_t t = 1; t <= n; ++t) {
        const int x = StickX(t);
        f.Recording += StickLine(t);
        bits.Put(1, 1); // a run of one tick
        if (t == 1)
            bits.Put(1, 1); // holding something
        bits.Put(0b01, 2);
        bits.Put(1, 1);
        bits.Put(static_cast<std::uint16_t>(x), 16);
        bits.Put(0, 16);
        bits.Put(0, 1); // nothing else changes
    }
    f.Code = Framed(bytes);
    return f;
}

// A flight that holds all 256 keys on odd ticks and none on even ones: its code grows faster than
// its recording.
TCraftedFlight EveryKeyEveryTick(std::int64_t n)
{
    TCraftedFlight f;
    std::string keys = "0";
    for (int code = 1; code < 256; ++code)
        keys.append(",").append(std::to_string(code));
    std::vector<std::uint8_t> bytes{1};
    Varint(bytes, static_cast<std::uint64_t>(n));
    Varint(bytes, 256);
    bytes.resize(bytes.size() + 256, 0); // the codes 0 to 255: steps of 0
    bytes.push_back(0);
    TBits bits{bytes};
    for (std::int64_t t = 1; t <= n; ++t) {
        if (t % 2 == 1)
            f.Recording += std::to_string(t) + '-' + std::to_string(t) + ' ' + keys + '\n';
        bits.Put(1, 1);
        if (t == 1)
            bits.Put(1, 1);
        for (int key = 0; key < 256; ++key) {
            bits.Put(0, 1);
            bits.Put(static_cast<std::uint64_t>(key), 8);
            bits.Put(key < 255 ? 1 : 0, 1);
        }
    }
    if (n % 2 == 0)
        f.Recording += std::to_string(n) + '-' + std::to_string(n) + " none\n";
    f.Code = Framed(bytes);
    return f;
}

// The characters of EveryKeyEveryTick(n)'s code, counted without making it.
std::size_t EveryKeyCodeChars(std::int64_t n)
{
    std::vector<std::uint8_t> ticks;
    Varint(ticks, static_cast<std::uint64_t>(n));
    const std::size_t bits = 1 + static_cast<std::size_t>(n) * (1 + 256 * 10);
    const std::size_t bytes = 1 + ticks.size() + 2 + 256 + 1 + (bits + 7) / 8 + 4;
    return (bytes * 4 + 2) / 3;
}
} // namespace

// Every link --share makes plays: the encoder refuses exactly the flights whose link a player
// refuses, with the same words, at each of the limits, one tick either side of it.
TEST(FlightLink, TheEncoderRefusesExactlyWhatTheDecoderRefuses)
{
    // The stick moved every tick for about 14 minutes unpacks to just more than 4 MiB.
    std::int64_t overRecording = 0;
    for (std::size_t bytes = 0; bytes <= MaxFlightLinkRecordingBytes;)
        bytes += StickLine(++overRecording).size();
    std::int64_t overCode = 1;
    while (EveryKeyCodeChars(overCode) <= MaxFlightLinkChars)
        ++overCode;

    std::vector<std::uint8_t> hourAndTick{1};
    Varint(hourAndTick, MaxFlightLinkTicks + 1);
    hourAndTick.push_back(0);
    hourAndTick.push_back(20);
    TBits hour{hourAndTick};
    hour.Put(1, 1);
    hour.Put(MaxFlightLinkTicks, 20);
    hour.Put(0, 1);

    const struct {
        const char* Name;
        TCraftedFlight Flight;
        bool Refused;
    } cases[] = {
        {"a recording of 4 MiB", StickMovedEveryTick(overRecording - 1), false},
        {"a recording past 4 MiB", StickMovedEveryTick(overRecording), true},
        {"a code of the longest", EveryKeyEveryTick(overCode - 1), false},
        {"a code too long", EveryKeyEveryTick(overCode), true},
        {"the hour and a tick",
         {"1-" + std::to_string(MaxFlightLinkTicks + 1) + " none\n", Framed(hourAndTick)},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string encoded =
            Outcome([&] { return EncodeFlightCode(TInputScript::Parse(c.Flight.Recording)); });
        const std::string decoded = Outcome([&] {
            DecodeFlightLink(c.Flight.Code);
            return c.Flight.Code;
        });
        EXPECT_EQ(encoded.substr(0, 200), decoded.substr(0, 200));
        EXPECT_EQ(
            encoded.starts_with("refused " + std::to_string(static_cast<int>(TKind::TooLarge))),
            c.Refused)
            << encoded.substr(0, 200);
        if (!c.Refused) {
            EXPECT_EQ(DecodeFlightLink(c.Flight.Code).Recording, c.Flight.Recording);
        }
    }
    // The cases stand at the limits.
    EXPECT_LE(cases[0].Flight.Recording.size(), MaxFlightLinkRecordingBytes);
    EXPECT_GT(cases[1].Flight.Recording.size(), MaxFlightLinkRecordingBytes);
    EXPECT_LE(cases[2].Flight.Code.size(), MaxFlightLinkChars);
    EXPECT_GT(cases[3].Flight.Code.size(), MaxFlightLinkChars);
    EXPECT_LT(cases[3].Flight.Recording.size(), MaxFlightLinkRecordingBytes);
}

TEST(FlightLink, FlightsLinksDoNotHoldAreRefused)
{
    const struct {
        const char* Text;
        TKind Kind;
        const char* Says; // part of the message
    } cases[] = {
        {"", TKind::Empty, "holds no ticks"},
        {"# nothing\n", TKind::Empty, "holds no ticks"},
        // The seconds as they are, not rounded into the hour.
        {"1-720001 none\n", TKind::TooLarge, "lasts 720001 ticks (3600.005 s), more than the hour"},
        {"1-720200 none\n", TKind::TooLarge, "lasts 720200 ticks (3601 s), more than the hour"},
        {"1-720150 none\n", TKind::TooLarge, "(3600.75 s)"},
        {"9223372036854775807-9223372036854775807 32\n", TKind::TooLarge,
         "lasts more than 2^40 ticks"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        try {
            EncodeFlightCode(TInputScript::Parse(c.Text));
            ADD_FAILURE() << "encoded";
        } catch (const EFlightLinkError& e) {
            EXPECT_EQ(e.Kind, c.Kind) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.Says), std::string::npos) << e.what();
        }
    }
    EXPECT_NO_THROW(EncodeFlightCode(TInputScript::Parse("720000-720000 32\n")));
}

TEST(FlightLink, LinksAreToldFromFileNames)
{
    const std::string code = EncodeFlightCode(TInputScript::Parse("1-10 32\n"));
    for (const std::string& link : std::vector<std::string>{
             code, "#flight=" + code, "https://example.org/#flight=" + code, "#flight=", "x#y",
             "https://example.org/%23flight=" + code, "%23flight="})
        EXPECT_TRUE(LooksLikeFlightLink(link)) << link;
    for (const char* file : {"flight.input", "recording", "/tmp/flight", "flights/a_b-c", "",
                             "flights/100%23", "a%23flight", "%2flight=x"})
        EXPECT_FALSE(LooksLikeFlightLink(file)) << file;

    // A file's text: one word naming the fragment, or a bare code; a recording has blanks.
    for (const std::string& text :
         std::vector<std::string>{code, code + "\n", " #flight=" + code + "\r\n",
                                  "https://example.org/#flight=" + code + "\n",
                                  "https://example.org/%23flight=" + code, "#flight=x"})
        EXPECT_TRUE(HoldsFlightLink(text)) << text;
    for (const std::string& text : std::vector<std::string>{
             "1-10 32\n", "", "\n\n", "# a comment\n", "#comment\n", "#level=2",
             "#flight=" + code + "\n1-10 32\n", "flight-1-2", "https://example.org/"})
        EXPECT_FALSE(HoldsFlightLink(text)) << text;
}

TEST(FlightLink, TitleSaysTheSecondsAtTheGamesTickRate)
{
    gamerig::TGameRig rig;
    EXPECT_EQ(rig.form->DXTimer->Interval(), FlightTickMilliseconds);
    EXPECT_EQ(SharedFlightTitle(8200), "A shared flight, 41 s");
    EXPECT_EQ(SharedFlightTitle(3000), "A shared flight, 15 s");
    const struct {
        std::int64_t Ticks, Seconds;
    } seconds[] = {{1, 1}, {99, 1}, {299, 1}, {300, 2}, {8299, 41}, {MaxFlightLinkTicks, 3600}};
    for (const auto& s : seconds)
        EXPECT_EQ(FlightSeconds(s.Ticks), s.Seconds) << s.Ticks;
}
