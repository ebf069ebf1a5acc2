/*
 * Builds the game's form from its settings text and media blocks, and checks both what the
 * components receive and how bad data is refused. A test may edit the embedded text before handing
 * it to the fixture's Data, whose lookup function serves the media blocks and can put a damaged
 * picture in place of one of them. Errors are expected as exceptions out of the TForm1
 * constructor, except in the last test, where RunVolantis turns one into an exit code and a
 * message in the window.
 */
#include "assets/EmbeddedAssets.h"
#include "game/Form1.h"
#include "media/SettingsReader.h"
#include "platform/Application.h"
#include "platform/headless/HeadlessWindow.h"
#include "platform/headless/SimulatedClock.h"
#include "run/GameRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
std::string EmbeddedSettings()
{
    const auto bytes = EmbeddedFile("form1.settings");
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Changes only the first occurrence. A missing text is recorded as a failure and the input comes
// back unchanged, so a case cannot pass by silently editing nothing.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// The platform holds pointers to the window and the clock, and the application is built from the
// platform, so these members must stay declared in this order.
struct StoredSettings : ::testing::Test {
    THeadlessWindow window{32};
    TSimulatedClock clock;
    TPlatform platform{&window, &clock, nullptr, nullptr};
    TApplication application{platform};
    // While this is empty the embedded picture is served; a test fills it before building the
    // form.
    std::vector<std::uint8_t> damaged;

    // Keeps the text in the fixture. The lookup captures this and tests damaged at each call, so
    // the result must not outlive the fixture.
    TForm1Data Data(const std::string& text)
    {
        settings = text;
        return {settings, [this](std::string_view name) -> std::span<const std::uint8_t> {
                    if (!damaged.empty() && name == "schuss.picture")
                        return damaged;
                    return EmbeddedFile(name);
                }};
    }
    std::string settings;
};
} // namespace

TEST_F(StoredSettings, TheEmbeddedDataGivesEveryComponentItsSettings)
{
    TForm1 form(application);
    EXPECT_EQ(form.Caption, "Volantis ALPHA !!!");
    EXPECT_EQ(form.Left, 353);
    EXPECT_EQ(form.Top, 189);
    EXPECT_EQ(form.ClientWidth, 640);
    EXPECT_EQ(form.BorderStyle, bsSingle);
    EXPECT_EQ(form.DXDraw->NowOptions(), DXDrawOption(doCenter));
    EXPECT_EQ(form.DXTimer->Interval(), 5);
    // Addresses are compared: a reference given by name in the text must end up at the form's own
    // component.
    EXPECT_EQ(form.DXImageList->DXDraw(), form.DXDraw.get());
    EXPECT_EQ(form.DXSpriteEngine->DXDraw(), form.DXDraw.get());
    EXPECT_EQ(form.DXWaveList1->DXSound(), form.DXSound.get());

    const TPictureCollection& images = form.DXImageList->Items();
    const char* names[] = {"Himmel",
                           "Fokker 1 1",
                           "Schuss",
                           "Landschaft Level 3",
                           "Landschaft Level 2",
                           "Landschaft Level 1"};
    ASSERT_EQ(images.Count(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(images.Items(i).Name(), names[i]);
    const TPictureCollectionItem& fokker = images.Find("Fokker 1 1");
    EXPECT_EQ(fokker.PatternWidth, 16);
    EXPECT_TRUE(fokker.Transparent);
    EXPECT_EQ(fokker.TransparentColor(), 10770516);
    EXPECT_FALSE(images.Find("Schuss").Transparent);
    EXPECT_TRUE(images.Find("Himmel").SystemMemory);
    EXPECT_EQ(images.Find("Landschaft Level 3").Picture.Width(), 513);

    const TWaveCollection& waves = form.DXWaveList1->Items();
    ASSERT_EQ(waves.Count(), 2);
    EXPECT_FALSE(waves.Find("mg").Looped());
    EXPECT_TRUE(waves.Find("motor").Looped());
    EXPECT_EQ(waves.Find("motor").Wave().SampleData.size(), 32234u);

    EXPECT_EQ(form.DXInput->Keyboard->Assigns, DefaultKeyAssigns());
    EXPECT_EQ(form.DXInput->Joystick->DeadZoneX(), 50);
}

TEST_F(StoredSettings, TheMisspeltKeyTableNameReadsTheSame)
{
    // Swap the table for one that puts only F5 on stLeft, under the old spelling.
    std::vector<std::uint8_t> table(432);
    // The other bytes are zero, so this one alone gives stLeft its {116, 0, 0}.
    table[24] = 116;
    std::string hex;
    for (std::uint8_t b : table) {
        char two[3];
        std::snprintf(two, sizeof two, "%02X", b);
        hex += two;
    }
    std::string text = EmbeddedSettings();
    const auto at = text.find("Keyboard.Assigns = {");
    ASSERT_NE(at, std::string::npos);
    const auto end = text.find('}', at);
    text.replace(at, end + 1 - at, "Keyboard.Aissgns = {" + hex + "}");
    TForm1 form(application, Data(text));
    EXPECT_EQ(form.DXInput->Keyboard->Assigns[stLeft], (TKeyAssign{116, 0, 0}));
    EXPECT_EQ(form.DXInput->Keyboard->Assigns[stButton1], (TKeyAssign{0, 0, 0}));
}

TEST_F(StoredSettings, MalformedOrUnknownDataIsAnErrorWithItsLine)
{
    struct Case {
        std::string from, to, message;
    };
    const Case cases[] = {
        {"Interval = 5", "Intervall = 5", "'Intervall': unknown property of TDXTimer"},
        {"Interval = 5", "Interval = 'five'", "an integer is expected"},
        {"object DXSound: TDXSound", "object DXNoise: TDXSound", "unknown component 'DXNoise'"},
        {"object DXSound: TDXSound", "object DXSound: TDXDraw", "'DXSound' is not a TDXDraw"},
        {"DXDraw = DXDraw\n    Items", "DXDraw = DXSound\n    Items", "no suitable component"},
        {"@mg.wave", "@nothing.wave", "no media block 'nothing.wave'"},
        {"OnTimer = DXTimerTimer", "OnTimer = FormCreate", "no handler 'FormCreate'"},
        {"KeyPreview = False", "KeyPreview = Maybe", "True or False is expected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        try {
            TForm1 form(application, Data(Replace(EmbeddedSettings(), c.from, c.to)));
            ADD_FAILURE() << "no error";
        } catch (const ESettingsError& e) {
            EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
            // rfind with start 0 can match only at the beginning, so the message has to open with
            // the line prefix.
            EXPECT_EQ(e.Message().rfind("line ", 0), 0u) << e.Message();
        }
    }
}

TEST_F(StoredSettings, ADamagedBlockEndsTheProgramWithTheReadersMessage)
{
    // One length byte, the class name, then the header size as a little-endian number, here 41
    // instead of 40.
    damaged = {4, 'T', 'D', 'I', 'B', 41, 0, 0, 0}; // a header size no reader knows
    try {
        TForm1 form(application, Data(EmbeddedSettings()));
        ADD_FAILURE() << "no error";
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(e.Message(), "DIB is invalid");
    }
}

TEST_F(StoredSettings, RunningWithDamagedDataExitsWithCodeOneAndNoTick)
{
    damaged = {4, 'T', 'D', 'I', 'B', 40, 0, 0, 0, 16, 0}; // cut short inside the header
    // Fills settings, which the call below passes back to Data; assigning a string to itself
    // leaves it unchanged.
    Data(EmbeddedSettings());
    // Keeps whatever is printed on the error path out of the test output; the captured text is
    // dropped.
    testing::internal::CaptureStderr();
    const int code = RunVolantis(
        application, [](TForm1&) { ADD_FAILURE() << "form created"; }, Data(settings));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    EXPECT_EQ(window.Errors(), std::vector<std::string>{"Stream read error."});
    EXPECT_EQ(window.PresentCount(), 0);
}
