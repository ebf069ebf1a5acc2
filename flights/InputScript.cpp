/*
 * Reads a script's text into runs of ticks that hold the same input, and answers what is held at a
 * tick. Parse first turns each line into a span, then sweeps over the spans' starts and ends to
 * build the runs. The lookups and ForEachRun rely on what that sweep leaves: runs sorted by First,
 * the first at tick 1, without gaps, the last one closed by last_. An error in any line throws, so
 * no partly read script is returned.
 */
#include "flights/InputScript.h"

#include "core/Utf8.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <sstream>
#include <stdexcept>

namespace {
[[noreturn]] void Fail(int line, const std::string& what)
{
    throw EInputScriptError(line, what);
}

// A word of the file as a message shows it: bytes outside printable ASCII as \xNN (a NUL or an
// escape sequence must not reach the terminal), a long word cut.
std::string Quoted(std::string_view word)
{
    // The limit counts bytes of the word, not characters shown: one byte may take four characters
    // as \xNN.
    constexpr std::size_t MaxShown = 40;
    static constexpr char Hex[] = "0123456789abcdef";
    std::string shown = "'";
    for (const char c : word.substr(0, MaxShown)) {
        const auto byte = static_cast<unsigned char>(c);
        // The backslash is escaped too, as \x5c, so a shown \xNN always stands for one byte of the
        // word.
        if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
            shown += c;
        } else {
            shown += "\\x";
            shown += Hex[byte >> 4];
            shown += Hex[byte & 15];
        }
    }
    shown += word.size() > MaxShown ? "'..." : "'";
    return shown;
}

std::int64_t ParseInt(std::string_view s, int line, std::int64_t lo, std::int64_t hi)
{
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The end check refuses trailing text such as `12x`; an empty string and a number too large
    // for 64 bits come back as an error in ec.
    if (ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi)
        Fail(line, "bad number " + Quoted(s));
    return v;
}

enum class Kind { Keys, Stick, Buttons, None };
// What Values holds depends on Type: key codes, the stick's X then Y, button numbers from 1, or
// nothing for None.
struct Span {
    std::int64_t First, Last;
    Kind Type;
    std::vector<int> Values;
};

std::vector<int> ParseList(const std::string& s, int line, int lo, int hi)
{
    std::vector<int> values;
    std::stringstream in(s);
    std::string item;
    // An empty item between two commas reaches ParseInt and is refused there.
    while (std::getline(in, item, ','))
        values.push_back(static_cast<int>(ParseInt(item, line, lo, hi)));
    if (values.empty())
        Fail(line, "empty list");
    return values;
}
} // namespace

EInputScriptError::EInputScriptError(int line, const std::string& what)
    : std::runtime_error("line " + std::to_string(line) + ": " + what), Line(line), What(what)
{
}

TInputScript TInputScript::Parse(std::string_view text)
{
    std::vector<Span> spans;
    // As the settings file: a recording saved by an editor on Windows may start with one.
    std::istringstream in{std::string(WithoutByteOrderMark(text))};
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        if (auto hash = raw.find('#'); hash != std::string::npos)
            raw.erase(hash);
        std::istringstream words(raw);
        std::vector<std::string> w;
        // Splitting at white space also drops the carriage return of a Windows line ending.
        for (std::string s; words >> s;)
            w.push_back(s);
        if (w.empty())
            continue;
        const auto dash = w[0].find('-');
        if (dash == std::string::npos)
            Fail(lineNo, "expected A-B");
        Span span;
        span.First = ParseInt(std::string_view(w[0]).substr(0, dash), lineNo, 1, INT64_MAX);
        span.Last = ParseInt(std::string_view(w[0]).substr(dash + 1), lineNo, 1, INT64_MAX);
        if (span.Last < span.First)
            Fail(lineNo, "the span ends before it starts");
        // `none` has to be tested before the key list, which has two words as well and would
        // refuse it as a bad number.
        if (w.size() == 2 && w[1] == "none") {
            span.Type = Kind::None;
        } else if (w.size() == 2) {
            span.Type = Kind::Keys;
            span.Values = ParseList(w[1], lineNo, 0, 255);
        } else if (w.size() == 4 && w[1] == "stick") {
            span.Type = Kind::Stick;
            span.Values = {static_cast<int>(ParseInt(w[2], lineNo, -32768, 32767)),
                           static_cast<int>(ParseInt(w[3], lineNo, -32768, 32767))};
        } else if (w.size() == 3 && w[1] == "button") {
            span.Type = Kind::Buttons;
            span.Values = ParseList(w[2], lineNo, 1, 32);
        } else {
            Fail(lineNo, "expected 'A-B CODES', 'A-B stick X Y', 'A-B button N' or 'A-B none'");
        }
        spans.push_back(std::move(span));
    }

    // One sweep over the spans' ends turns them into runs, so that a tick's input is found
    // without looking at every line again.
    TInputScript script;
    // The largest Last counts, not the last line's, since lines may stand in any order and
    // overlap.
    for (const Span& s : spans)
        script.last_ = std::max(script.last_, s.Last);
    // A span starts at First and ends before Last + 1, which may lie beyond INT64_MAX.
    struct TEdge {
        std::uint64_t Tick;
        std::size_t Span;
        bool Starts;
    };
    std::vector<TEdge> edges;
    edges.reserve(2 * spans.size());
    for (std::size_t i = 0; i < spans.size(); ++i) {
        edges.push_back({static_cast<std::uint64_t>(spans[i].First), i, true});
        edges.push_back({static_cast<std::uint64_t>(spans[i].Last) + 1, i, false});
    }
    // Edges of the same tick need no order among themselves: the sweep applies them all before it
    // builds a run.
    std::sort(edges.begin(), edges.end(),
              [](const TEdge& a, const TEdge& b) { return a.Tick < b.Tick; });

    // Counts rather than flags, so that a key held by two overlapping lines stays down until both
    // have ended. A code named twice in one list is added twice and taken off twice.
    std::array<std::int64_t, 256> keys{};
    std::array<std::int64_t, 32> buttons{};
    std::set<std::size_t> sticks; // the last stick span in the script wins
    const auto last = static_cast<std::uint64_t>(script.last_);
    std::size_t e = 0;
    // Each round stands at a tick where something may change. With `1-10 65` and `5-6 66` the
    // edges are 1, 5, 7 and 11, so runs start at 1, 5 and 7, and the sweep ends at 11, past the
    // last tick.
    for (std::uint64_t at = 1; at <= last;) {
        for (; e < edges.size() && edges[e].Tick == at; ++e) {
            const Span& s = spans[edges[e].Span];
            const int step = edges[e].Starts ? 1 : -1;
            switch (s.Type) {
            case Kind::Keys:
                for (int code : s.Values)
                    keys[static_cast<std::size_t>(code)] += step;
                break;
            case Kind::Stick:
                if (edges[e].Starts)
                    sticks.insert(edges[e].Span);
                else
                    sticks.erase(edges[e].Span);
                break;
            case Kind::Buttons:
                for (int b : s.Values)
                    buttons[static_cast<std::size_t>(b - 1)] += step;
                break;
            case Kind::None:
                break;
            }
        }
        TRun run{static_cast<std::int64_t>(at), {}, 0, 0, 0, false};
        for (std::size_t code = 0; code < keys.size(); ++code)
            run.Keys[code] = keys[code] > 0;
        for (std::size_t b = 0; b < buttons.size(); ++b)
            if (buttons[b] > 0)
                run.Buttons |= 1u << b;
        if (!sticks.empty()) {
            // The highest index is the line furthest down the script; when its span ends, an
            // earlier one still open takes the stick again.
            const Span& s = spans[*sticks.rbegin()];
            run.StickHeld = true;
            // Nothing is lost in the narrowing: the parser admits only -32768 to 32767.
            run.StickX = static_cast<std::int16_t>(s.Values[0]);
            run.StickY = static_cast<std::int16_t>(s.Values[1]);
        }
        const TRun* before = script.runs_.empty() ? nullptr : &script.runs_.back();
        // An edge need not change the input: `1-5 65` followed by `6-9 65` gives one run.
        // ForEachRun's promise that neighbouring runs differ rests on this.
        if (!before || before->Keys != run.Keys || before->Buttons != run.Buttons ||
            before->StickHeld != run.StickHeld || before->StickX != run.StickX ||
            before->StickY != run.StickY)
            script.runs_.push_back(run);
        at = e < edges.size() ? std::min(edges[e].Tick, last + 1) : last + 1;
    }
    return script;
}

TInputScript::TTickInput TInputScript::Expand(const TRun& run)
{
    TTickInput input;
    for (std::size_t code = 0; code < input.Keys.size(); ++code)
        input.Keys[code] = run.Keys[code];
    input.StickHeld = run.StickHeld;
    input.StickX = run.StickX;
    input.StickY = run.StickY;
    input.Buttons = run.Buttons;
    return input;
}

// Needs a tick of at least 1 and a script with runs: the search gives the first run starting after
// the tick, and the one before it holds the tick.
std::size_t TInputScript::FindRun(std::int64_t tick) const
{
    const auto after = std::upper_bound(runs_.begin(), runs_.end(), tick,
                                        [](std::int64_t t, const TRun& r) { return t < r.First; });
    return static_cast<std::size_t>(after - runs_.begin()) - 1;
}

TInputScript::TTickInput TInputScript::At(std::int64_t tick) const
{
    std::size_t run = 0;
    return At(tick, run);
}

TInputScript::TTickInput TInputScript::At(std::int64_t tick, std::size_t& run) const
{
    // Also keeps an empty script from the search below, as its last_ is 0; run is left as it was.
    if (tick < 1 || tick > last_)
        return {};
    auto holds = [&](std::size_t i) {
        return i < runs_.size() && runs_[i].First <= tick &&
               (i + 1 == runs_.size() || tick < runs_[i + 1].First);
    };
    // A run left over from another tick is harmless, since holds checks its bounds and its ticks;
    // a jump just costs a binary search.
    if (!holds(run)) {
        if (holds(run + 1))
            ++run;
        else
            run = FindRun(tick);
    }
    return Expand(runs_[run]);
}

void TInputScript::ForEachRun(
    const std::function<void(std::int64_t ticks, const TTickInput& input)>& visit,
    std::int64_t upTo) const
{
    const std::int64_t end = std::min(last_, upTo);
    for (std::size_t i = 0; i < runs_.size() && runs_[i].First <= end; ++i) {
        // With runs from 1, 5 and 7 and upTo 6, the visits are of 4 and 2 ticks: the second is cut
        // at 6, the third not reached.
        const std::int64_t last = i + 1 < runs_.size() ? runs_[i + 1].First - 1 : last_;
        visit(std::min(last, end) - runs_[i].First + 1, Expand(runs_[i]));
    }
}
