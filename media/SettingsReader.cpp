/*
 * Turns a settings text into a tree of objects, properties and typed values in one pass. The lexer
 * walks the text by position and counts lines; the parser descends recursively with one token of
 * lookahead, so each grammar rule starts with its first token already loaded and leaves the token
 * after its last one loaded. Tokens own their strings and bytes, so the finished tree keeps no
 * reference to the input text. The first fault throws with a line number, and no partial tree is
 * returned.
 */
#include "media/SettingsReader.h"

#include "core/Exception.h"
#include "core/Messages.h"

#include <cstdio>
#include <limits>
#include <optional>

void ThrowSettingsError(int line, std::string_view what)
{
    throw ESettingsError(FormatMessage(FormatMessage(Msg::SettingsLine, line), what));
}

// Linear search. The parser keeps duplicate properties, so the earliest in stored order wins. The
// result points into the vector and is valid only until that vector is changed or destroyed.
const TSettingsProperty* FindSettingsProperty(const std::vector<TSettingsProperty>& properties,
                                              std::string_view name)
{
    for (const TSettingsProperty& p : properties)
        if (p.Name == name)
            return &p;
    return nullptr;
}

namespace {
enum class TokenKind { End, Ident, Integer, String, Binary, Block, Symbol };

// Only the field that goes with Kind is filled; the others keep their defaults. Line is where the
// token starts, which matters for a binary value that spans lines.
struct Token {
    TokenKind Kind = TokenKind::End;
    int Line = 1;
    char Symbol = 0;  // = : [ ] , < >
    std::string Text; // identifier, string contents, file name
    std::int64_t Integer = 0;
    std::vector<std::uint8_t> Bytes;
};

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
int HexValue(char c)
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string Quoted(std::string_view s)
{
    // Built in one buffer: GCC 12 at -O3 reads the chained "'" + ... + "'" as a possibly
    // overlapping copy and warns (-Wrestrict) about code that is correct.
    std::string quoted;
    quoted.reserve(s.size() + 2);
    quoted += '\'';
    quoted += s;
    quoted += '\'';
    return quoted;
}

class TLexer {
public:
    explicit TLexer(std::string_view text) : text_(text) {}

    int Line() const { return line_; }

    Token Next()
    {
        SkipSpace();
        Token t;
        t.Line = line_;
        if (pos_ >= text_.size())
            return t;
        const char c = text_[pos_];
        if (IsLetter(c)) {
            t.Kind = TokenKind::Ident;
            t.Text = Identifier();
        } else if (IsDigit(c) || c == '$' || c == '-') {
            t.Kind = TokenKind::Integer;
            t.Integer = Integer();
        } else if (c == '\'') {
            t.Kind = TokenKind::String;
            t.Text = String();
        } else if (c == '{') {
            t.Kind = TokenKind::Binary;
            t.Bytes = Binary();
        } else if (c == '@') {
            ++pos_;
            t.Kind = TokenKind::Block;
            t.Text = FileName();
        } else if (std::string_view("=:[],<>").find(c) != std::string_view::npos) {
            ++pos_;
            t.Kind = TokenKind::Symbol;
            t.Symbol = c;
        } else {
            Unexpected(c);
        }
        return t;
    }

private:
    [[noreturn]] void Fail(std::string_view what) const { ThrowSettingsError(line_, what); }
    [[noreturn]] void Unexpected(char c) const
    {
        std::string shown;
        if (c >= 0x20 && c < 0x7F) {
            shown = Quoted(std::string(1, c));
        } else {
            // The cast keeps a byte above 127 from being sign-extended: 0xE9 is shown as $E9, not
            // $FFFFFFE9.
            char hex[8];
            std::snprintf(hex, sizeof hex, "$%02X", static_cast<unsigned char>(c));
            shown = hex;
        }
        Fail(FormatMessage(Msg::SettingsUnexpectedChar, shown));
    }
    // Yields '\0' past the end, so callers can test the next character without a bounds check of
    // their own.
    char Peek(std::size_t ahead = 0) const
    {
        return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
    }
    bool AtEnd() const { return pos_ >= text_.size(); }

    void SkipSpace()
    {
        while (!AtEnd()) {
            const char c = text_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++pos_;
            } else if (c == '/' && Peek(1) == '/') {
                while (!AtEnd() && text_[pos_] != '\n')
                    ++pos_;
            } else {
                break;
            }
        }
    }

    std::string Identifier()
    {
        const std::size_t start = pos_;
        for (;;) {
            while (!AtEnd() && (IsLetter(text_[pos_]) || IsDigit(text_[pos_])))
                ++pos_;
            // A dot is taken only when a letter follows, so Display.BitCount becomes one token,
            // while in A.1 the token stops at A and the dot is then rejected by Next.
            if (Peek() == '.' && IsLetter(Peek(1)))
                ++pos_;
            else
                break;
        }
        return std::string(text_.substr(start, pos_ - start));
    }

    std::int64_t Integer()
    {
        const bool negative = Peek() == '-';
        if (negative)
            ++pos_;
        const bool hex = Peek() == '$';
        if (hex)
            ++pos_;
        const int base = hex ? 16 : 10;
        // The magnitude may reach 2^63 for the most negative value.
        const std::uint64_t limit =
            std::uint64_t{std::numeric_limits<std::int64_t>::max()} + (negative ? 1 : 0);
        std::uint64_t value = 0;
        int digits = 0;
        for (;;) {
            const int d = hex ? HexValue(Peek()) : (IsDigit(Peek()) ? Peek() - '0' : -1);
            if (d < 0)
                break;
            // Tests for overflow before multiplying, as the product itself could wrap. With the
            // positive limit 9223372036854775807 and value 922337203685477580, digit 7 passes, but
            // digit 8 lowers the quotient to 922337203685477579 and fails.
            if (value > (limit - static_cast<std::uint64_t>(d)) / base)
                Fail(Msg::SettingsNumberRange);
            value = value * base + static_cast<std::uint64_t>(d);
            ++digits;
            ++pos_;
        }
        if (digits == 0)
            Fail(FormatMessage(Msg::SettingsExpected, "digits"));
        // 12ab is an error rather than the number 12 followed by the name ab.
        if (IsLetter(Peek()) || IsDigit(Peek()))
            Unexpected(Peek());
        // A magnitude of 2^63 has no positive int64 counterpart to negate, so the minimum is
        // returned directly.
        if (negative)
            return value == (std::uint64_t{1} << 63) ? std::numeric_limits<std::int64_t>::min()
                                                     : -static_cast<std::int64_t>(value);
        return static_cast<std::int64_t>(value);
    }

    std::string String()
    {
        ++pos_; // opening quote
        std::string s;
        for (;;) {
            // A string must close on its own line. The line break is not consumed, so the error
            // carries the line on which the string began.
            if (AtEnd() || text_[pos_] == '\n' || text_[pos_] == '\r')
                Fail(Msg::SettingsOpenString);
            // The character is consumed here, so Peek below sees the one after it; that tells a
            // doubled quote from the closing one.
            const char c = text_[pos_++];
            if (c != '\'') {
                s.push_back(c);
            } else if (Peek() == '\'') {
                s.push_back('\'');
                ++pos_;
            } else {
                return s;
            }
        }
    }

    std::vector<std::uint8_t> Binary()
    {
        ++pos_; // {
        std::vector<std::uint8_t> bytes;
        // Holds the first digit of a pair, or -1 between pairs. Whitespace does not reset it, so
        // "4 D" gives the same byte as "4D": 4 << 4 | 13 = 77.
        int high = -1;
        for (;;) {
            if (AtEnd())
                Fail(FormatMessage(Msg::SettingsExpected, Quoted("}")));
            const char c = text_[pos_++];
            if (c == '}')
                break;
            if (c == '\n') {
                // Line breaks are counted here because SkipSpace does not run inside the braces.
                ++line_;
            } else if (c == ' ' || c == '\t' || c == '\r') {
            } else if (const int d = HexValue(c); d >= 0) {
                if (high < 0) {
                    high = d;
                } else {
                    bytes.push_back(static_cast<std::uint8_t>(high << 4 | d));
                    high = -1;
                }
            } else {
                --pos_;
                Unexpected(c);
            }
        }
        if (high >= 0)
            Fail(Msg::SettingsOddHex);
        return bytes;
    }

    std::string FileName()
    {
        const std::size_t start = pos_;
        if (!IsLetter(Peek()) && !IsDigit(Peek()))
            Fail(FormatMessage(Msg::SettingsExpected, "a file name after '@'"));
        while (!AtEnd() && (IsLetter(text_[pos_]) || IsDigit(text_[pos_]) || text_[pos_] == '.' ||
                            text_[pos_] == '-'))
            ++pos_;
        return std::string(text_.substr(start, pos_ - start));
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

class TParser {
public:
    explicit TParser(std::string_view text) : lexer_(text) { Advance(); }

    TSettingsObject File()
    {
        TSettingsObject root = Object(0);
        // There is one root object; after its end only whitespace and comments may follow.
        if (token_.Kind != TokenKind::End)
            Fail(Msg::SettingsAfterEnd);
        return root;
    }

private:
    [[noreturn]] void Fail(std::string_view what) const { ThrowSettingsError(token_.Line, what); }
    [[noreturn]] void Expected(std::string_view what) const
    {
        Fail(FormatMessage(Msg::SettingsExpected, what));
    }
    void Advance() { token_ = lexer_.Next(); }
    bool IsKeyword(std::string_view word) const
    {
        return token_.Kind == TokenKind::Ident && token_.Text == word;
    }
    bool IsSymbol(char c) const { return token_.Kind == TokenKind::Symbol && token_.Symbol == c; }
    // An identifier that is not one of the keywords, which never serve as names or values.
    bool IsName() const
    {
        return token_.Kind == TokenKind::Ident && !IsKeyword("object") && !IsKeyword("end") &&
               !IsKeyword("item");
    }
    void Expect(char c)
    {
        if (!IsSymbol(c))
            Expected(Quoted(std::string(1, c)));
        Advance();
    }
    // The lexer delivers a dotted name as a single token, so the dot has to be refused here:
    // Display.BitCount passes as a property name but not as a component name, class name or set
    // element.
    std::string Name(std::string_view what, bool dotted)
    {
        if (!IsName() || (!dotted && token_.Text.find('.') != std::string::npos))
            Expected(what);
        std::string name = std::move(token_.Text);
        Advance();
        return name;
    }
    // The root is at depth 0, so with a limit of 16 the depths 0 to 15 pass and a seventeenth
    // level fails. Object and Collection call this before they recurse, which bounds the stack.
    void Enter(int depth) const
    {
        if (depth >= MaxSettingsDepth)
            Fail(Msg::SettingsTooDeep);
    }

    TSettingsObject Object(int depth)
    {
        Enter(depth);
        if (!IsKeyword("object"))
            Expected("'object'");
        TSettingsObject o;
        o.Line = token_.Line;
        Advance();
        o.Name = Name("a component name", false);
        Expect(':');
        o.ClassName = Name("a class name", false);
        // Properties and children may be mixed in the text but land in separate lists, so their
        // order relative to each other is not kept.
        for (;;) {
            if (IsKeyword("end")) {
                Advance();
                return o;
            }
            if (IsKeyword("object"))
                o.Children.push_back(Object(depth + 1));
            else if (IsName())
                o.Properties.push_back(Property(depth));
            else
                Expected("a property, 'object' or 'end'");
        }
    }

    // A property adds no level of its own; Value adds one only for a collection, so nested objects
    // and collections draw on the same limit.
    TSettingsProperty Property(int depth)
    {
        TSettingsProperty p;
        p.Line = token_.Line;
        p.Name = Name("a property name", true);
        Expect('=');
        p.Value = Value(depth);
        return p;
    }

    TSettingsValue Value(int depth)
    {
        TSettingsValue v;
        // Single-token values break out to the shared Advance below. Set and Collection return
        // directly because they have already consumed their closing symbol; another Advance would
        // swallow the token that follows.
        switch (token_.Kind) {
        case TokenKind::Integer:
            v = token_.Integer;
            break;
        case TokenKind::String:
            v = std::move(token_.Text);
            break;
        case TokenKind::Ident:
            if (!IsName())
                Expected("a value");
            v = TSettingsIdent{std::move(token_.Text)};
            break;
        case TokenKind::Binary:
            v = TSettingsBinary{std::move(token_.Bytes)};
            break;
        case TokenKind::Block:
            v = TSettingsBlockRef{std::move(token_.Text)};
            break;
        case TokenKind::Symbol:
            if (token_.Symbol == '[')
                return Set();
            if (token_.Symbol == '<')
                return Collection(depth + 1);
            Expected("a value");
        case TokenKind::End:
            Expected("a value");
        }
        Advance();
        return v;
    }

    TSettingsSet Set()
    {
        Advance(); // [
        TSettingsSet s;
        // The empty set is recognised before the loop because the loop demands a name on every
        // pass, which also makes [a,] an error.
        if (IsSymbol(']')) {
            Advance();
            return s;
        }
        for (;;) {
            s.Elements.push_back(Name("a set element", false));
            if (IsSymbol(']')) {
                Advance();
                return s;
            }
            Expect(',');
        }
    }

    TSettingsCollection Collection(int depth)
    {
        Enter(depth);
        Advance(); // <
        TSettingsCollection c;
        // A token other than 'item' or '>' throws, the end of the text included, so an unclosed
        // collection cannot loop forever.
        while (!IsSymbol('>')) {
            if (!IsKeyword("item"))
                Expected("'item' or '>'");
            TSettingsItem item;
            item.Line = token_.Line;
            Advance();
            while (!IsKeyword("end")) {
                if (!IsName())
                    Expected("a property or 'end'");
                item.Properties.push_back(Property(depth));
            }
            Advance();
            c.Items.push_back(std::move(item));
        }
        Advance();
        return c;
    }

    TLexer lexer_;
    Token token_;
};
} // namespace

TSettingsObject ReadSettings(std::string_view text)
{
    if (text.size() > MaxSettingsBytes)
        ThrowSettingsError(
            1, FormatMessage(Msg::SettingsTooLarge, static_cast<std::int64_t>(MaxSettingsBytes)));
    return TParser(text).File();
}
