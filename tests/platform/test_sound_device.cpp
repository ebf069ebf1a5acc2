/*
 * Drives the sound device over a loopback backend and checks when it opens, closes, reopens and
 * tells its clients about it. Clients register under a key and mostly write their notices into a
 * log of strings, so that the order across several clients can be compared in one go. The log must
 * outlive the device, because the destructor still sends notices. Reopening after a vanished
 * device runs on a simulated clock, and waits are measured by the frames the loopback renders.
 */
#include "core/Exception.h"
#include "platform/DXSound.h"
#include "platform/SoundBackend.h"
#include "platform/SoundOutput.h"
#include "platform/headless/SimulatedClock.h"
#include "platform/openal/OpenAlSoundBackend.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
// The enum value is the index into the table, so the strings must stand in the order of the
// enumerators, and a new notice type needs its entry here.
const char* Name(TDXSoundNotifyType n)
{
    static const char* names[] = {"Destroying", "Initializing", "Initialize", "Finalize",
                                  "Restore"};
    return names[n];
}

// Registers a client that writes "<tag>:<notice>" into a shared log.
void Listen(TDXSound& sound, const void* key, const std::string& tag, std::vector<std::string>& log)
{
    // The tag is captured by value because the parameter is gone once this returns. The log is
    // captured by reference and must live as long as the registration.
    sound.RegisterNotifyEvent(
        key, [tag, &log](TDXSound&, TDXSoundNotifyType n) { log.push_back(tag + ":" + Name(n)); });
}
} // namespace

TEST(SoundDevice, OpeningAndClosingReachListsNewestFirst)
{
    auto backend = CreateLoopbackSoundBackend();
    std::vector<std::string> log;
    // Just their addresses matter: they are the keys that tell the two clients apart.
    int a = 0, b = 0;
    {
        // The inner scope destroys the device before the last check, so the notices of the
        // destructor are in the log by then.
        TDXSound sound(nullptr, backend.get());
        sound.OnInitializing = [&](TComponent*) { log.push_back("OnInitializing"); };
        sound.OnInitialize = [&](TComponent*) { log.push_back("OnInitialize"); };
        sound.OnFinalize = [&](TComponent*) { log.push_back("OnFinalize"); };
        Listen(sound, &a, "a", log);
        Listen(sound, &b, "b", log);
        EXPECT_TRUE(log.empty()) << "a closed device sends nothing on registration";

        // Loaded opens the device because AutoInitialize is on unless a test turns it off. In both
        // opening steps the clients hear before the event handler; the restore pass comes last and
        // has no handler.
        sound.Loaded();
        EXPECT_TRUE(sound.Initialized());
        EXPECT_TRUE(backend->IsOpen());
        EXPECT_EQ(log, (std::vector<std::string>{"b:Initializing", "a:Initializing",
                                                 "OnInitializing", "b:Initialize", "a:Initialize",
                                                 "OnInitialize", "b:Restore", "a:Restore"}));
        log.clear();
        // Closing goes the other way round: the handler runs first, then the clients.
        sound.Finalize();
        EXPECT_FALSE(sound.Initialized());
        EXPECT_FALSE(backend->IsOpen());
        EXPECT_EQ(log, (std::vector<std::string>{"OnFinalize", "b:Finalize", "a:Finalize"}));
        log.clear();
        // Opened again so that the destructor has something to close. The opening notices are
        // cleared away, which leaves just those of the destruction.
        sound.Initialize();
        log.clear();
    }
    // Destroying an open device finalizes it first, then sends the destroying notice.
    EXPECT_EQ(log, (std::vector<std::string>{"OnFinalize", "b:Finalize", "a:Finalize",
                                             "b:Destroying", "a:Destroying"}));
}

TEST(SoundDevice, RegistrationWithAnOpenDeviceInitializesAndRestoresAndLeavingFinalizes)
{
    auto backend = CreateLoopbackSoundBackend();
    std::vector<std::string> log;
    TDXSound sound(nullptr, backend.get());
    sound.Initialize();
    int a = 0;
    Listen(sound, &a, "a", log);
    // A late client gets no Initializing notice, as the device is already open. Initialize and
    // Restore bring it to the state of clients registered earlier.
    EXPECT_EQ(log, (std::vector<std::string>{"a:Initialize", "a:Restore"}));
    log.clear();
    // Leaving an open device sends Finalize to the client that leaves, so it can let go of what it
    // made on Initialize.
    sound.UnRegisterNotifyEvent(&a);
    EXPECT_EQ(log, (std::vector<std::string>{"a:Finalize"}));
    log.clear();
    sound.Finalize();
    EXPECT_TRUE(log.empty()) << "an unregistered client hears nothing more";
}

TEST(SoundDevice, RestoreIsNotEnteredAgainWhileRunning)
{
    auto backend = CreateLoopbackSoundBackend();
    TDXSound sound(nullptr, backend.get());
    sound.Initialize();
    int restores = 0;
    int key = 0;
    sound.RegisterNotifyEvent(&key, [&](TDXSound& s, TDXSoundNotifyType n) {
        if (n == snRestore) {
            ++restores;
            // Calls back into the pass that is running. Without the guard each notice would start
            // another pass and the recursion would not end.
            s.Restore();
        }
    });
    // Registration on the open device has already sent a restore notice; the count starts anew for
    // the explicit call.
    restores = 0;
    sound.Restore();
    EXPECT_EQ(restores, 1);
}

TEST(SoundDevice, NoOutputDeviceIsDroppedWhileLoadingAndReportedWhenAskedDirectly)
{
    auto none = TSoundBackend::CreateNone();
    struct Case {
        const char* Label;
        TSoundBackend* Backend;
    };
    // A backend that has no device and a missing backend must behave alike.
    for (const Case& c : {Case{"none backend", none.get()}, Case{"no backend", nullptr}}) {
        SCOPED_TRACE(c.Label);
        std::vector<std::string> log; // outlives the device, which still sends snDestroying
        TDXSound sound(nullptr, c.Backend);
        int a = 0;
        Listen(sound, &a, "a", log);
        EXPECT_NO_THROW(sound.Loaded());
        EXPECT_FALSE(sound.Initialized());
        // The opening was tried, hence Initializing, but it failed: no Initialize or Restore
        // follows, and Loaded lets no exception out.
        EXPECT_EQ(log, (std::vector<std::string>{"a:Initializing"}));
        try {
            // The same failure throws when the caller asks for the opening directly.
            sound.Initialize();
            ADD_FAILURE() << "opened without a device";
        } catch (const EDirectSoundError& e) {
            EXPECT_STREQ(e.what(), "DirectSound cannot be initialized");
        }
        EXPECT_FALSE(sound.Initialized());
    }
}

TEST(SoundDevice, AutoInitializeOffLeavesTheDeviceClosedAfterLoading)
{
    auto backend = CreateLoopbackSoundBackend();
    TDXSound sound(nullptr, backend.get());
    // Must be set before Loaded, which is where the device would otherwise be opened.
    sound.AutoInitialize = false;
    sound.Loaded();
    EXPECT_FALSE(sound.Initialized());
    EXPECT_FALSE(backend->IsOpen());
}

TEST(SoundDevice, OneBackendHoldsOneOpenOutput)
{
    auto backend = CreateLoopbackSoundBackend();
    TDXSound first(nullptr, backend.get());
    TDXSound second(nullptr, backend.get());
    first.Initialize();
    // The first device still holds the output of the shared backend. Once it is finalized the
    // second can open, without a new backend.
    EXPECT_THROW(second.Initialize(), EDirectSoundError);
    first.Finalize();
    EXPECT_NO_THROW(second.Initialize());
}

TEST(SoundDevice, LoopbackRendersSilenceWhileClosedAndTheWaitRendersItsTime)
{
    auto backend = CreateLoopbackSoundBackend();
    backend->Render(220);
    backend->Render(221);
    // 220 + 221 frames add up, with two samples to a frame. Captured leaves the samples in place,
    // while TakeCaptured below empties the store, so the later counts start from zero.
    EXPECT_EQ(backend->Captured().size(), 2u * 441);
    for (std::int16_t s : backend->TakeCaptured())
        ASSERT_EQ(s, 0);
    // Three waits of 10 ms: 441 frames each, no fraction lost; 1 ms waits carry their fractions.
    TDXSound sound(nullptr, backend.get());
    sound.Sleep(10);
    sound.Sleep(10);
    sound.Sleep(10);
    EXPECT_EQ(backend->TakeCaptured().size(), 2u * 1323);
    // 1 ms is 44.1 frames at 44100 Hz. Ten waits give 441 frames when the fraction is carried;
    // cutting it off each time would give 440.
    for (int i = 0; i < 10; ++i)
        sound.Sleep(1);
    EXPECT_EQ(backend->TakeCaptured().size(), 2u * 441);
}

TEST(SoundDevice, AnUnpluggedLoopbackIsDisconnectedSilentAndCannotBeOpenedUntilPluggedIn)
{
    auto backend = CreateLoopbackSoundBackend();
    TDXSound sound(nullptr, backend.get());
    sound.Initialize();
    // Holding the old output keeps it alive after the backend closes it, so it can be compared
    // with its successor at the end.
    const std::shared_ptr<TSoundOutput> output = sound.Output();
    EXPECT_FALSE(output->Disconnected()) << "a loopback device is connected while it exists";
    EXPECT_FALSE(output->Lost());

    backend->SimulateUnplug();
    EXPECT_TRUE(output->Disconnected());
    EXPECT_FALSE(output->Lost()) << "a vanished device is not a restorable loss";
    // Closing first frees the backend's single output, so the refusal that follows comes from the
    // missing device.
    backend->Close();
    EXPECT_THROW(backend->Open(), EDirectSoundError);
    backend->SimulatePlugIn();
    EXPECT_NE(backend->Open(), nullptr);
    EXPECT_FALSE(backend->Output()->Disconnected()) << "the new output is a device of its own";
    EXPECT_TRUE(output->Disconnected()) << "the old one stays gone";
}

TEST(SoundDevice, AVanishedDeviceIsReopenedAtOnceAndThenAtMostOncePerInterval)
{
    auto backend = CreateLoopbackSoundBackend();
    TSimulatedClock clock(5000);
    std::vector<std::string> log; // outlives the device, which still sends snDestroying
    TDXSound sound(nullptr, backend.get(), &clock);
    int a = 0;
    sound.Initialize();
    Listen(sound, &a, "a", log);
    EXPECT_TRUE(sound.OutputReady());
    log.clear();

    // The default device may already be another one: the first question after the loss tries.
    backend->SimulateUnplug();
    backend->SimulatePlugIn();
    EXPECT_TRUE(sound.OutputReady());
    EXPECT_FALSE(sound.DeviceGone());
    EXPECT_EQ(log, (std::vector<std::string>{"a:Restore"}))
        << "the new output gets the restore pass, no closing and opening notices";
    log.clear();

    struct Step {
        std::uint32_t At;
        bool PluggedIn;
        bool Ready;
    };
    // Unplugged at 5000: tried then, and again no sooner than 1000 ms after each try.
    const Step steps[] = {{5000, false, false}, {5400, false, false}, {6000, false, false},
                          {6500, true, false},  {6999, true, false},  {7000, true, true}};
    // The reopening just before, also at 5000, succeeded and so does not hold up the first try
    // here. The tries at 5000 and 6000 fail, 5400 is too early to try, and from 6500 the device is
    // back but goes unnoticed until the next try at 7000.
    backend->SimulateUnplug();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.At);
        clock.Set(s.At);
        if (s.PluggedIn)
            backend->SimulatePlugIn();
        EXPECT_EQ(sound.OutputReady(), s.Ready);
        EXPECT_EQ(sound.DeviceGone(), !s.Ready);
        EXPECT_EQ(log.size(), s.Ready ? 1u : 0u) << "nothing is restored while the device is gone";
    }
    // Asking again while the output is fine must not send another restore notice.
    EXPECT_TRUE(sound.OutputReady());
    EXPECT_EQ(log.size(), 1u) << "one restore for one return";

    // A new loss soon after the return is tried at once: the interval lies between failed tries.
    clock.Set(7100);
    // Just 100 ms have passed since the try at 7000, but that one succeeded, so no waiting time is
    // running.
    backend->SimulateUnplug();
    backend->SimulatePlugIn();
    EXPECT_TRUE(sound.OutputReady());
    EXPECT_EQ(log.size(), 2u);
}
