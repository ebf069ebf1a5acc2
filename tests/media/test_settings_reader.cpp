/*
 * Tests the reader that turns settings text into a tree of objects, properties and typed values.
 * One long text exercises the value kinds and the line numbers kept in the tree; the remaining
 * tests cover integer limits, error messages, nesting and size limits, and damaged input. ErrorOf
 * turns a parse into a string, either the error message or "no error", so that whole tables of bad
 * texts can be compared in a loop.
 */
#include "core/Exception.h"
#include "media/SettingsReader.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// Returns a reference into props, so the list must outlive the result. A missing name throws a
// std::runtime_error, which ends the test with the name in its message instead of dereferencing
// null. The caller picks the expected kind with std::get, which throws if the value is of another
// kind.
const TSettingsValue& ValueOf(const std::vector<TSettingsProperty>& props, std::string_view name)
{
    const TSettingsProperty* p = FindSettingsProperty(props, name);
    if (!p)
        throw std::runtime_error("no property " + std::string(name));
    return p->Value;
}

// The parsed tree is dropped, as the message alone matters. "no error" does not start with "line
// ", so callers can tell it from a reader message. Exceptions of other classes pass through and
// fail the test.
std::string ErrorOf(std::string_view text)
{
    try {
        ReadSettings(text);
    } catch (const ESettingsError& e) {
        return e.Message();
    }
    return "no error";
}
} // namespace

TEST(SettingsReader, ReadsEveryKindOfValueIntoATree)
{
    const std::string text = "// a comment line\n"
                             "object Form1: TForm1\n"
                             "  Left = 353\n"
                             "  Tag = -12 // trailing comment\n"
                             "  HelpContext = $FF\n"
                             "  Caption = 'It''s here'\n"
                             "  BorderIcons = []\n"
                             "  Color = clBtnFace\n"
                             "  object DXDraw: TDXDraw\n"
                             "    Options = [doAllowReboot, doCenter]\n"
                             "    Display.BitCount = 16\n"
                             "  end\n"
                             "  object DXImageList: TDXImageList\n"
                             "    Items = <\n"
                             "      item\n"
                             "        Name = 'Fokker 1 1'\n"
                             "        Picture.Data = @fokker_1_1.picture\n"
                             "      end\n"
                             "      item\n"
                             "      end>\n"
                             "    Empty = <>\n"
                             "  end\n"
                             "  object DXInput: TDXInput\n"
                             "    Keyboard.Assigns = {4B00 0000\n"
                             "      26ff}\n"
                             "  end\n"
                             "end\n";
    const TSettingsObject form = ReadSettings(text);
    EXPECT_EQ(form.Name, "Form1");
    EXPECT_EQ(form.ClassName, "TForm1");
    EXPECT_EQ(form.Line, 2);
    // The nested objects go into Children and do not count here. This has to be an ASSERT, because
    // the checks below index the list.
    ASSERT_EQ(form.Properties.size(), 6u);
    EXPECT_EQ(form.Properties[0].Name, "Left");
    // Properties keep the order of the text; Color is the sixth and last one before the first
    // nested object.
    EXPECT_EQ(form.Properties[5].Name, "Color");
    EXPECT_EQ(std::get<std::int64_t>(ValueOf(form.Properties, "Left")), 353);
    EXPECT_EQ(std::get<std::int64_t>(ValueOf(form.Properties, "Tag")), -12);
    EXPECT_EQ(std::get<std::int64_t>(ValueOf(form.Properties, "HelpContext")), 255);
    // Two quotes inside a string stand for one.
    EXPECT_EQ(std::get<std::string>(ValueOf(form.Properties, "Caption")), "It's here");
    EXPECT_TRUE(std::get<TSettingsSet>(ValueOf(form.Properties, "BorderIcons")).Elements.empty());
    EXPECT_EQ(std::get<TSettingsIdent>(ValueOf(form.Properties, "Color")).Name, "clBtnFace");

    ASSERT_EQ(form.Children.size(), 3u);
    const TSettingsObject& draw = form.Children[0];
    EXPECT_EQ(draw.Name, "DXDraw");
    EXPECT_EQ(draw.Line, 9);
    EXPECT_EQ(std::get<TSettingsSet>(ValueOf(draw.Properties, "Options")).Elements,
              (std::vector<std::string>{"doAllowReboot", "doCenter"}));
    // A dotted name stays one flat name and builds no nested object.
    EXPECT_EQ(draw.Properties[1].Name, "Display.BitCount");
    EXPECT_EQ(draw.Properties[1].Line, 11);

    const auto& items =
        std::get<TSettingsCollection>(ValueOf(form.Children[1].Properties, "Items")).Items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].Line, 15);
    EXPECT_EQ(std::get<std::string>(ValueOf(items[0].Properties, "Name")), "Fokker 1 1");
    // The block reference holds the file name without its '@'; the value is a name, not the
    // contents of a file.
    EXPECT_EQ(std::get<TSettingsBlockRef>(ValueOf(items[0].Properties, "Picture.Data")).FileName,
              "fokker_1_1.picture");
    EXPECT_TRUE(items[1].Properties.empty());
    EXPECT_TRUE(
        std::get<TSettingsCollection>(ValueOf(form.Children[1].Properties, "Empty")).Items.empty());

    // Hex digits pair up into bytes across spaces and line breaks, and both letter cases are
    // accepted: "4B00 0000" and "26ff" give six bytes.
    EXPECT_EQ(
        std::get<TSettingsBinary>(ValueOf(form.Children[2].Properties, "Keyboard.Assigns")).Bytes,
        (std::vector<std::uint8_t>{0x4B, 0, 0, 0, 0x26, 0xFF}));
}

TEST(SettingsReader, IntegersCoverTheSigned64BitRange)
{
    // The tree is held in a local so that the integer can be copied out before it is destroyed.
    auto value = [](std::string_view v) {
        const auto o = ReadSettings("object A: T X = " + std::string(v) + " end");
        return std::get<std::int64_t>(o.Properties[0].Value);
    };
    EXPECT_EQ(value("9223372036854775807"), INT64_MAX);
    // The magnitude of this value is one more than INT64_MAX, so the reader has to take the sign
    // into account when it checks the range. Without the minus the same digits are an error, as
    // the table in the next test shows.
    EXPECT_EQ(value("-9223372036854775808"), INT64_MIN);
    // The minus also applies to hexadecimal: $10 is 16.
    EXPECT_EQ(value("-$10"), -16);
    EXPECT_EQ(value("0"), 0);
}

TEST(SettingsReader, ErrorsNameTheLineAndTheFault)
{
    struct Case {
        std::string text;
        std::string message;
    };
    const std::string head = "object A: T\n";
    const std::vector<Case> cases = {
        {"", "line 1: expected 'object'"},
        {"// only a comment\n", "line 2: expected 'object'"},
        {"object A T end", "line 1: expected ':'"},
        {"object A.B: T end", "line 1: expected a component name"},
        {"object A: 5 end", "line 1: expected a class name"},
        {head, "line 2: expected a property, 'object' or 'end'"},
        {head + "X 1\nend", "line 2: expected '='"},
        {head + "X =\nend", "line 3: expected a value"},
        {head + "X = = 1\nend", "line 2: expected a value"},
        {head + "X = ]\nend", "line 2: expected a value"},
        {head + "X = 'abc\nend", "line 2: string not closed on its line"},
        {head + "X = {0A1}\nend", "line 2: binary value with an odd number of hex digits"},
        {head + "X = {0A\n 1G}\nend", "line 3: unexpected character 'G'"},
        {head + "X = {0A", "line 2: expected '}'"},
        {head + "X = 99999999999999999999\nend", "line 2: number out of range"},
        {head + "X = 9223372036854775808\nend", "line 2: number out of range"},
        {head + "X = -\nend", "line 2: expected digits"},
        {head + "X = 12ab\nend", "line 2: unexpected character 'a'"},
        {head + "X = [a, ]\nend", "line 2: expected a set element"},
        {head + "X = [a b]\nend", "line 2: expected ','"},
        {head + "X = [a.b]\nend", "line 2: expected a set element"},
        {head + "X = <item\nend", "line 3: expected 'item' or '>'"},
        {head + "X = <foo>\nend", "line 2: expected 'item' or '>'"},
        {head + "X = <item 5 end>\nend", "line 2: expected a property or 'end'"},
        {head + "X = <item object B: T end end>\nend", "line 2: expected a property or 'end'"},
        {head + "item = 1\nend", "line 2: expected a property, 'object' or 'end'"},
        {head + "X = @\nend", "line 2: expected a file name after '@'"},
        {head + "X = #13\nend", "line 2: unexpected character '#'"},
        {head + "X = \x01\nend", "line 2: unexpected character $01"},
        {head + "X = \xC3\xA4\nend", "line 2: unexpected character $C3"},
        {"object A: T end\nend", "line 2: text after the last end"},
        {"object A: T end object B: T end", "line 1: text after the last end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ErrorOf(c.text), c.message);
    }
}

TEST(SettingsReader, NestingAndSizeAreBounded)
{
    // Exactly MaxSettingsDepth nested objects, one per line, are still accepted. One more around
    // them fails where the innermost object opens, on line MaxSettingsDepth + 1, before its end is
    // looked for.
    std::string objects;
    for (int i = 0; i < MaxSettingsDepth; ++i)
        objects += "object A: T\n";
    for (int i = 0; i < MaxSettingsDepth; ++i)
        objects += "end\n";
    EXPECT_NO_THROW(ReadSettings(objects));
    EXPECT_EQ(ErrorOf("object A: T\n" + objects + "end\n"),
              "line " + std::to_string(MaxSettingsDepth + 1) +
                  ": objects or collections nested too deep");

    // Collections count towards the depth as well. None of these is closed, so the message also
    // shows that the limit stops the reader before it reaches the end of the text.
    std::string collections = "object A: T X = ";
    for (int i = 0; i < 1000; ++i)
        collections += "<item X = ";
    EXPECT_EQ(ErrorOf(collections), "line 1: objects or collections nested too deep");

    // The string alone has MaxSettingsBytes characters, so the text around it carries the total
    // over the limit of 4 x 1024 x 1024 bytes.
    std::string big = "object A: T X = '";
    big.append(MaxSettingsBytes, 'x');
    big += "' end";
    EXPECT_EQ(ErrorOf(big), "line 1: settings text larger than 4194304 bytes");
}

TEST(SettingsReader, GarbageGivesAnErrorNeverACrash)
{
    // Every prefix of a valid text, and byte flips through it, end in a result or an error.
    const std::string text =
        "object A: T\n  X = [a, b]\n  Y = <\n    item\n      Z = {00FF}\n"
        "      W = @w.wave\n    end>\n  object B: U\n    V = 'q'\n  end\nend\n";
    // The bound leaves out the prefix that lacks just the final line break, since that one is a
    // complete text and gives no error. The longest prefix tried ends in "en".
    for (std::size_t n = 0; n + 1 < text.size(); ++n) {
        const std::string error = ErrorOf(text.substr(0, n));
        // Searching backwards from position 0 can match at the start alone, so this is a test for
        // a leading "line ".
        EXPECT_EQ(error.rfind("line ", 0), 0u) << n;
    }
    // Replaces one character at a time with one that opens or breaks a token. Some results are
    // still valid, for instance a changed letter inside the quoted string, so both outcomes are
    // allowed. A NUL does not shorten the text, because the string carries its length.
    for (std::size_t i = 0; i < text.size(); ++i)
        for (char c : {'\0', '\'', '{', '<', '@', '-', '$', 'z', '\xFF'}) {
            std::string damaged = text;
            damaged[i] = c;
            const std::string error = ErrorOf(damaged);
            EXPECT_TRUE(error == "no error" || error.rfind("line ", 0) == 0) << i << " " << c;
        }
}

TEST(SettingsReader, ThrowSettingsErrorUsesTheSameForm)
{
    try {
        // Code that finds a fault after parsing can raise it through this function and get the
        // same "line N: " prefix as the reader's own errors.
        ThrowSettingsError(7, "unknown property 'Foo'");
        FAIL();
    } catch (const ESettingsError& e) {
        EXPECT_EQ(e.Message(), "line 7: unknown property 'Foo'");
    }
}
