/*
 * Packs a flight into a short text code and unpacks it into a recording. EncodeFlightCode writes a
 * header and then a bit stream in which each run holds its length and only what changed;
 * FramedFlightCode adds a checksum and spells the bytes as text. DecodeFlightLink finds the code
 * in a link, checks length, checksum and version before it reads a field, then applies the changes
 * run by run. The two sides share their limit checks, and each field written must be read back
 * with the same width and in the same order.
 */
#include "flights/FlightLink.h"

#include "flights/InputRecording.h"

#include <algorithm>
#include <array>
#include <bit>
#include <bitset>
#include <limits>
#include <optional>
#include <sstream>
#include <vector>

namespace {
using TKind = EFlightLinkError::TKind;

[[noreturn]] void Damaged()
{
    throw EFlightLinkError(
        TKind::Damaged,
        "the flight link is damaged (cut short or changed): nothing of it is played");
}

// ---- the frame: base64url without padding, CRC-32 ----

constexpr std::string_view Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The inverse of Alphabet, so the two must change together: 'b' gives 27 and '9' gives 61.
// IsBareCode also uses the -1 to tell foreign characters.
int Sextet(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '-')
        return 62;
    if (c == '_')
        return 63;
    return -1;
}

std::string Base64Url(const std::vector<std::uint8_t>& bytes)
{
    std::string text;
    // The exact length, rounded up: 5 bytes are 40 bits and take (20 + 2) / 3 = 7 characters.
    text.reserve((bytes.size() * 4 + 2) / 3);
    std::uint32_t acc = 0;
    int bits = 0;
    for (const std::uint8_t byte : bytes) {
        // Bits pushed out at the top of acc have been written already, as fewer than 6 wait
        // between bytes.
        acc = (acc << 8) | byte;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            text += Alphabet[(acc >> bits) & 63];
        }
    }
    // The last bits are moved up to fill a character: the single byte 0xff gives 63 and then 0b11
    // << 4 = 48, spelled "_w".
    if (bits > 0)
        text += Alphabet[(acc << (6 - bits)) & 63];
    return text;
}

// Only the one spelling Base64Url writes: a last character whose unused bits are set would decode
// to the same bytes, and a changed character must never go untold.
std::optional<std::vector<std::uint8_t>> FromBase64Url(std::string_view text)
{
    // A lone character after whole groups of four carries 6 bits, too few for a byte.
    if (text.size() % 4 == 1)
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() * 3 / 4);
    std::uint32_t acc = 0;
    int bits = 0;
    for (const char c : text) {
        const int v = Sextet(c);
        if (v < 0)
            return std::nullopt;
        // Twelve bits are enough, since at most 6 wait when the next 6 arrive.
        acc = ((acc << 6) | static_cast<std::uint32_t>(v)) & 0xfff;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<std::uint8_t>(acc >> bits));
        }
    }
    // Two or four bits may be left, and they must be zero: "_w" is the byte 0xff, while "_x" would
    // give the same byte with a stray bit and is refused.
    if ((acc & ((1u << bits) - 1)) != 0)
        return std::nullopt;
    return bytes;
}

// CRC-32 (IEEE 802.3, as zlib and PNG): every change within 32 consecutive bits is found, so
// every change of one character.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // Starting from all ones makes leading zero bytes count; from zero they would leave the sum
    // unchanged.
    std::uint32_t crc = 0xffffffffu;
    for (std::size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
    return crc ^ 0xffffffffu;
}

// ---- the payload's numbers: bytes (LEB128) then bits, least significant first ----

class TBitWriter {
public:
    explicit TBitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
    // Whole bytes must come before the first Bits call. One added while the last byte is partly
    // filled would receive the bits that follow.
    void Byte(std::uint8_t b) { out_.push_back(b); }
    // Seven bits a byte, the top bit telling that more follow: 300 goes out as 0xac 0x02.
    void Varint(std::uint64_t v)
    {
        for (; v >= 0x80; v >>= 7)
            out_.push_back(static_cast<std::uint8_t>(v | 0x80));
        out_.push_back(static_cast<std::uint8_t>(v));
    }
    void Bits(std::uint64_t v, int count)
    {
        for (int i = 0; i < count; ++i) {
            // Zero means that the last byte is full or that no bits were written yet, so a new
            // byte is begun.
            if (fill_ == 0)
                out_.push_back(0);
            out_.back() = static_cast<std::uint8_t>(out_.back() | (((v >> i) & 1) << fill_));
            fill_ = (fill_ + 1) & 7;
        }
    }
    // Exponential-Golomb code of order k: the bit length of (v >> k) + 1 in unary, its bits below
    // the top one, then v's k low bits.
    void Golomb(std::uint64_t v, int k)
    {
        // With v = 9 and k = 1, w is 5 and width 3: two zeros, a one, the two low bits of 5, then
        // the low bit of 9. That makes six bits, the number GolombBits must give for the same v
        // and k.
        const std::uint64_t w = (v >> k) + 1;
        const int width = std::bit_width(w);
        Bits(0, width - 1);
        Bits(1, 1);
        Bits(w, width - 1);
        Bits(v, k);
    }

private:
    std::vector<std::uint8_t>& out_;
    int fill_ = 0; // bits used of the last byte
};

int GolombBits(std::uint64_t v, int k)
{
    return 2 * (std::bit_width((v >> k) + 1) - 1) + 1 + k;
}

class TBitReader {
public:
    TBitReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t Byte()
    {
        if (pos_ >= size_)
            Damaged();
        return data_[pos_++];
    }
    // Ten bytes at most, with shifts 0 to 63; a tenth that still announces another is refused.
    std::uint64_t Varint()
    {
        std::uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const std::uint8_t b = Byte();
            v |= std::uint64_t{b & 0x7fu} << shift;
            if (!(b & 0x80))
                return v;
        }
        Damaged();
    }
    std::uint64_t Bits(int count)
    {
        std::uint64_t v = 0;
        for (int i = 0; i < count; ++i) {
            // Asked before each bit, so a stream that ends inside a field is refused, not read
            // past its end.
            if (pos_ >= size_)
                Damaged();
            v |= std::uint64_t{(data_[pos_] >> bit_) & 1u} << i;
            if (++bit_ == 8) {
                bit_ = 0;
                ++pos_;
            }
        }
        return v;
    }
    std::uint64_t Golomb(int k)
    {
        // No run is longer than 2^20 ticks: 32 zeros keep the value inside 64 bits at any order.
        int zeros = 0;
        while (Bits(1) == 0)
            if (++zeros > 32)
                Damaged();
        // Puts the top one back above the bits read. After two zeros and the bits of 1, w is 5;
        // with k = 1 and a low bit of 1 the value is (4 << 1) | 1 = 9.
        const std::uint64_t w = (std::uint64_t{1} << zeros) | Bits(zeros);
        return ((w - 1) << k) | Bits(k);
    }
    // Only the zero bits that fill the last byte may be left.
    bool AtEnd() const
    {
        // A whole byte left over or a set bit in the padding fails this, so nothing can trail the
        // last run unnoticed.
        return (pos_ == size_ && bit_ == 0) ||
               (pos_ + 1 == size_ && bit_ != 0 && (data_[pos_] >> bit_) == 0);
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    int bit_ = 0;
};

// ---- version 1: runs of ticks, each with what changed since the run before ----

constexpr int MaxGolombOrder = 24;
// These values are not written to the link. There a key is marked by the bit 0, the stick by the
// bits 1, 0 and a button by 1, 1, in the order read.
enum class TItem { Key, Stick, Button };

// Enough bits for the indices 0 to keyCount - 1: four keys take 2 bits, five take 3. A single key
// needs none, as its index can only be 0.
int IndexBits(std::size_t keyCount)
{
    return keyCount <= 1 ? 0 : std::bit_width(keyCount - 1);
}

// The limits a link keeps, each one rule that the encoder and the decoder both apply, so that
// every link made plays and a flight refused is refused with the same words either way.
[[noreturn]] void TooLarge(const std::string& what)
{
    throw EFlightLinkError(TKind::TooLarge, what);
}

void CheckCodeLength(std::size_t chars)
{
    if (chars > MaxFlightLinkChars)
        TooLarge("the flight link is longer than a player takes (" +
                 std::to_string(MaxFlightLinkChars) + " characters)");
}

// A flight's length in seconds as it is: whole, or with the milliseconds it has past them.
std::string ExactSeconds(std::uint64_t ticks)
{
    const std::uint64_t ms = ticks * static_cast<std::uint64_t>(FlightTickMilliseconds);
    std::string text = std::to_string(ms / 1000);
    if (const std::uint64_t rest = ms % 1000; rest != 0) {
        // The added 1000 keeps the leading zeros: a rest of 50 becomes "1050", then "050", and
        // "05" once the trailing zero is gone.
        std::string digits = std::to_string(1000 + rest).substr(1);
        digits.erase(digits.find_last_not_of('0') + 1);
        text += "." + digits;
    }
    return text;
}

void CheckTicks(std::uint64_t ticks)
{
    // The decoder passes whatever count the link claims, up to 64 bits. Past 2^40 no exact length
    // is given, so ExactSeconds is not asked to multiply a number that could wrap.
    if (ticks > static_cast<std::uint64_t>(MaxFlightLinkTicks))
        TooLarge("the flight lasts " +
                 (ticks > std::uint64_t{1} << 40
                      ? std::string("more than 2^40 ticks")
                      : std::to_string(ticks) + " ticks (" + ExactSeconds(ticks) + " s)") +
                 ", more than the hour a link may hold (" + std::to_string(MaxFlightLinkTicks) +
                 " ticks)");
}

// The recording a link unpacks to, written run by run and counted after each run and at its end.
// Past MaxFlightLinkRecordingBytes it is given up: Over() tells, and the decoder refuses at once.
class TUnpackedRecording {
public:
    // May still be called once the limit is passed, and then does nothing: the encoder adds every
    // run and asks Over() only at the end.
    void Add(const TInputScript::TTickInput& input, std::int64_t ticks)
    {
        if (!over_)
            writer_.Add(input, ticks);
        Count();
    }
    void Finish()
    {
        if (!over_)
            writer_.Finish();
        Count();
    }
    bool Over() const { return over_; }
    [[noreturn]] static void Refuse()
    {
        TooLarge("the flight link unpacks to a recording of more than " +
                 std::to_string(MaxFlightLinkRecordingBytes >> 20) +
                 " MiB, more than a player takes");
    }
    std::string Text() const { return text_.str(); }

private:
    void Count()
    {
        if (!over_ && static_cast<std::size_t>(text_.tellp()) > MaxFlightLinkRecordingBytes) {
            over_ = true;
            // Lets the text go. The length starts again from zero here, so only over_ remembers
            // that the limit was passed.
            text_.str({});
        }
    }

    std::ostringstream text_;
    // Built on text_, so it must stay declared after it.
    TInputRecordWriter writer_{text_};
    bool over_ = false;
};
} // namespace

// Goes through the runs twice. The first pass gathers the keys used, the run lengths and the size
// of the unpacked recording, because the key table and the Golomb order stand in the header, ahead
// of the first run that the second pass writes.
std::string EncodeFlightCode(const TInputScript& flight)
{
    const std::int64_t ticks = flight.LastTick();
    if (ticks == 0)
        throw EFlightLinkError(TKind::Empty,
                               "the flight holds no ticks: there is nothing to share");

    // What a player would unpack, counted as the decoder counts it; not for a flight past the
    // hour, which is refused before (and whose ticks the recording could not count).
    const bool withinTheHour = ticks <= MaxFlightLinkTicks;
    TUnpackedRecording unpacked;
    std::bitset<256> used;
    std::vector<std::int64_t> lengths;
    flight.ForEachRun([&](std::int64_t length, const TInputScript::TTickInput& input) {
        lengths.push_back(length);
        for (std::size_t code = 0; code < input.Keys.size(); ++code)
            if (input.Keys[code])
                used.set(code);
        if (withinTheHour)
            unpacked.Add(input, length);
    });
    if (withinTheHour)
        unpacked.Finish();
    std::array<int, 256> index{};
    std::vector<std::uint8_t> codes;
    for (std::size_t code = 0; code < used.size(); ++code)
        if (used[code]) {
            // Numbers the used keys in ascending order: if only 10, 12 and 20 occur, they get 0, 1
            // and 2, and a run names them in 2 bits.
            index[code] = static_cast<int>(codes.size());
            codes.push_back(static_cast<std::uint8_t>(code));
        }
    // The order that codes these lengths shortest.
    int order = 0;
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    for (int k = 0; k <= MaxGolombOrder; ++k) {
        std::int64_t total = 0;
        for (const std::int64_t length : lengths)
            total += GolombBits(static_cast<std::uint64_t>(length - 1), k);
        // Strictly less, so the lowest of equally good orders is kept.
        if (total < best) {
            best = total;
            order = k;
        }
    }

    std::vector<std::uint8_t> bytes;
    TBitWriter out(bytes);
    out.Byte(FlightLinkVersion);
    out.Varint(static_cast<std::uint64_t>(ticks));
    out.Varint(codes.size());
    // The codes rise strictly, so each after the first is stored as the gap less one: 10, 12, 20
    // go out as 10, 1, 7.
    for (std::size_t i = 0; i < codes.size(); ++i)
        out.Byte(static_cast<std::uint8_t>(i == 0 ? codes[0] : codes[i] - codes[i - 1] - 1));
    out.Byte(static_cast<std::uint8_t>(order));
    const int indexBits = IndexBits(codes.size());

    // Starts with nothing held, as the decoder's own does; both must be in the same state before
    // each run for the changes to mean the same.
    TInputScript::TTickInput held;
    bool first = true;
    flight.ForEachRun([&](std::int64_t length, const TInputScript::TTickInput& input) {
        out.Golomb(static_cast<std::uint64_t>(length - 1), order);
        std::vector<std::pair<TItem, std::uint32_t>> items;
        // Only the index is written, and the decoder flips that key. A key that differs is down in
        // this run or the one before, so the first pass has given it an index.
        for (std::size_t code = 0; code < input.Keys.size(); ++code)
            if (input.Keys[code] != held.Keys[code])
                items.emplace_back(TItem::Key, index[code]);
        if (input.StickHeld != held.StickHeld || input.StickX != held.StickX ||
            input.StickY != held.StickY)
            items.emplace_back(TItem::Stick, 0);
        // One item for each bit that differs: Buttons going from 5 to 6 differ in 5 ^ 6 = 3, so
        // bits 0 and 1 are sent.
        for (std::uint32_t b = 0; b < 32; ++b)
            if (((input.Buttons ^ held.Buttons) >> b) & 1)
                items.emplace_back(TItem::Button, b);
        // Only the first run may hold what the one before (nothing) held.
        if (first)
            out.Bits(items.empty() ? 0 : 1, 1);
        for (std::size_t i = 0; i < items.size(); ++i) {
            const auto [kind, value] = items[i];
            if (kind == TItem::Key) {
                out.Bits(0, 1);
                out.Bits(value, indexBits);
            } else if (kind == TItem::Stick) {
                out.Bits(0b01, 2);
                out.Bits(input.StickHeld ? 1 : 0, 1);
                // A released stick is sent without a position, and the decoder sets both axes to
                // 0.
                if (input.StickHeld) {
                    // The bare 16-bit pattern, -1 as 0xffff; the decoder's cast to int16_t brings
                    // the sign back.
                    out.Bits(static_cast<std::uint16_t>(input.StickX), 16);
                    out.Bits(static_cast<std::uint16_t>(input.StickY), 16);
                }
            } else {
                out.Bits(0b11, 2);
                out.Bits(value, 5);
            }
            out.Bits(i + 1 < items.size() ? 1 : 0, 1); // another item follows
        }
        held = input;
        first = false;
    });
    // Refused in the order the decoder finds them.
    std::string code = FramedFlightCode(bytes);
    CheckCodeLength(code.size());
    CheckTicks(static_cast<std::uint64_t>(ticks));
    if (unpacked.Over())
        TUnpackedRecording::Refuse();
    return code;
}

std::string FramedFlightCode(std::span<const std::uint8_t> versionAndPayload)
{
    std::vector<std::uint8_t> bytes(versionAndPayload.begin(), versionAndPayload.end());
    // Covers the version byte as well as the payload. The four bytes go last, lowest first, where
    // the decoder looks for them.
    const std::uint32_t crc = Crc32(bytes.data(), bytes.size());
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
    return Base64Url(bytes);
}

// The page must have no '#' of its own, since FragmentMark takes the first one in the text as the
// start of the fragment.
std::string FlightLink(std::string_view page, std::string_view code)
{
    return std::string(page) + std::string(FlightFragment) + std::string(code);
}

namespace {
// Returns a view into the caller's text, empty when there is nothing but white space.
std::string_view Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}
} // namespace

namespace {
// The fragment's name, after its '#'.
constexpr std::string_view FragmentName = FlightFragment.substr(1);

// Where a link's fragment starts, and how long its mark is: '#', or the "%23flight=" of an
// address whose '#' was percent-encoded on its way (a mail, a chat); npos without one.
std::pair<std::size_t, std::size_t> FragmentMark(std::string_view text)
{
    // A plain '#' decides at once, whatever follows it. The encoded form counts only with the name
    // behind it, as "%23" may also stand elsewhere in an address.
    if (const auto hash = text.find('#'); hash != std::string_view::npos)
        return {hash, 1};
    constexpr std::string_view encoded = "%23";
    for (auto at = text.find(encoded); at != std::string_view::npos;
         at = text.find(encoded, at + 1))
        if (text.substr(at + encoded.size()).starts_with(FragmentName))
            return {at, encoded.size()};
    return {std::string_view::npos, 0};
}

// The least length matters because ordinary words are spelled with the same characters.
bool IsBareCode(std::string_view text)
{
    if (text.size() < MinFlightCodeChars)
        return false;
    for (const char c : text)
        if (Sextet(c) < 0)
            return false;
    return true;
}
} // namespace

// The loosest of the three tests: a '#' with some other fragment passes too, and DecodeFlightLink
// then answers it with NotALink.
bool LooksLikeFlightLink(std::string_view text)
{
    text = Trimmed(text);
    return FragmentMark(text).first != std::string_view::npos || IsBareCode(text);
}

bool NamesFlightFragment(std::string_view text)
{
    text = Trimmed(text);
    const auto [at, mark] = FragmentMark(text);
    return at != std::string_view::npos && text.substr(at + mark).starts_with(FragmentName);
}

// Asks for the link alone: a sentence with a link in it passes NamesFlightFragment but not this,
// because of its spaces.
bool HoldsFlightLink(std::string_view text)
{
    text = Trimmed(text);
    return text.find_first_of(" \t\r\n") == std::string_view::npos &&
           (NamesFlightFragment(text) || IsBareCode(text));
}

// Throws EFlightLinkError for whatever it refuses and returns only after the last bit has been
// checked, so a caller never gets part of a flight.
TSharedFlight DecodeFlightLink(std::string_view link)
{
    link = Trimmed(link);
    std::string_view code = link;
    if (const auto [at, mark] = FragmentMark(link); at != std::string_view::npos) {
        const std::string_view fragment = link.substr(at + mark);
        if (!fragment.starts_with(FragmentName))
            throw EFlightLinkError(TKind::NotALink,
                                   "not a flight link: its fragment does not start with #flight=");
        code = fragment.substr(FragmentName.size());
    }
    // Comes before the decoding, so the memory taken for the bytes is bounded.
    CheckCodeLength(code.size());
    const auto bytes = FromBase64Url(code);
    // The least there can be is the version byte and the four of the checksum.
    if (!bytes || bytes->size() < 5)
        Damaged();
    const std::size_t size = bytes->size() - 4;
    const std::uint8_t* data = bytes->data();
    std::uint32_t crc = 0;
    for (int i = 0; i < 4; ++i)
        crc |= std::uint32_t{data[size + static_cast<std::size_t>(i)]} << (8 * i);
    if (Crc32(data, size) != crc)
        Damaged();
    // Asked after the checksum, so that a version byte changed on the way is told as damage and
    // not as another version.
    if (data[0] != FlightLinkVersion)
        throw EFlightLinkError(
            TKind::ForeignVersion,
            "the flight link is of version " + std::to_string(data[0]) +
                ", made by another version of Volantis; this one reads version " +
                std::to_string(FlightLinkVersion));

    // Leaves out the version byte in front and the checksum behind.
    TBitReader in(data + 1, size - 1);
    const std::uint64_t claimed = in.Varint();
    if (claimed == 0)
        Damaged();
    // Must precede the cast: a claim of 2^63 or more would turn negative.
    CheckTicks(claimed);
    const auto ticks = static_cast<std::int64_t>(claimed);
    const std::uint64_t keyCount = in.Varint();
    if (keyCount > 256)
        Damaged();
    std::vector<std::uint8_t> codes;
    for (std::uint64_t i = 0; i < keyCount; ++i) {
        const unsigned step = in.Byte();
        // Undoes the gaps: 10, 1, 7 become 10, 12, 20. The codes rise by construction, so no key
        // is listed twice, and a sum past 255 names no key.
        const unsigned next = i == 0 ? step : codes.back() + 1u + step;
        if (next > 255)
            Damaged();
        codes.push_back(static_cast<std::uint8_t>(next));
    }
    const int order = in.Byte();
    if (order > MaxGolombOrder)
        Damaged();
    const int indexBits = IndexBits(codes.size());

    TUnpackedRecording unpacked;
    TInputScript::TTickInput held;
    // Each run is at least one tick long, so the loop moves on with every pass.
    for (std::int64_t played = 0; played < ticks;) {
        const std::uint64_t length = in.Golomb(order) + 1;
        // Measured against what is left, so the runs must add up to exactly the ticks claimed.
        if (length > static_cast<std::uint64_t>(ticks - played))
            Damaged();
        // The flag is in the stream for the first run only. The short circuit keeps later runs
        // from reading a bit that was not written; they hold at least one item.
        bool more = played > 0 || in.Bits(1) == 1;
        while (more) {
            if (in.Bits(1) == 0) {
                const std::uint64_t i = in.Bits(indexBits);
                // The index's width can reach past the table: five keys take 3 bits, and 5 to 7
                // name none. With an empty table any key item ends here.
                if (i >= codes.size())
                    Damaged();
                held.Keys[codes[i]] = !held.Keys[codes[i]];
            } else if (in.Bits(1) == 0) {
                held.StickHeld = in.Bits(1) == 1;
                held.StickX = held.StickHeld ? static_cast<std::int16_t>(in.Bits(16)) : 0;
                held.StickY = held.StickHeld ? static_cast<std::int16_t>(in.Bits(16)) : 0;
            } else {
                // Five bits give 0 to 31, so the shift stays inside the 32 buttons.
                held.Buttons ^= 1u << in.Bits(5);
            }
            more = in.Bits(1) == 1;
        }
        unpacked.Add(held, static_cast<std::int64_t>(length));
        if (unpacked.Over())
            TUnpackedRecording::Refuse();
        played += static_cast<std::int64_t>(length);
    }
    if (!in.AtEnd())
        Damaged();
    unpacked.Finish();
    // Asked once more, since Finish can write the text that passes the limit.
    if (unpacked.Over())
        TUnpackedRecording::Refuse();
    return {unpacked.Text(), ticks};
}

// Rounds to the nearest second, halves upward, but gives at least 1 for any flight with ticks.
// Were perSecond 50, 74 ticks would give 1 and 75 would give 2.
std::int64_t FlightSeconds(std::int64_t ticks)
{
    if (ticks <= 0)
        return 0;
    constexpr std::int64_t perSecond = 1000 / FlightTickMilliseconds;
    return std::max<std::int64_t>(1, ticks / perSecond + (ticks % perSecond * 2 >= perSecond));
}

std::string SharedFlightTitle(std::int64_t ticks)
{
    return "A shared flight, " + std::to_string(FlightSeconds(ticks)) + " s";
}
