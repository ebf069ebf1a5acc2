/*
 * Plays wave items through a loopback sound device and checks the rendered samples, so that
 * starts, restarts, mixing and rates show up as exact numbers. Most tests add items to a Rig, open
 * its device, and alternate calls on an item with Render, which moves playback on by a number of
 * frames. A looped item sounds through its main buffer, while a one-shot item sounds through a
 * pool of extra buffers. The later tests cover missing samples, unusable formats, and a device
 * that is lost, vanishes or comes back.
 */
#include "platform/SoundTestSupport.h"

#include "core/Exception.h"
#include "media/DXWaveList.h"
#include "media/WaveCollection.h"
#include "platform/DXSound.h"
#include "platform/DirectSoundBuffer.h"
#include "platform/SoundBackend.h"
#include "platform/SoundOutput.h"
#include "platform/headless/SimulatedClock.h"
#include "platform/openal/OpenAlSoundBackend.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace soundtest;

namespace {
TWave MakeWave(const Bytes& format, const std::vector<std::int16_t>& samples)
{
    TWave w;
    w.FormatData = format;
    w.SampleData = Pcm16(samples);
    return w;
}

// 44100 Hz mono waves come out sample for sample, so levels and positions can be read back.
TWave Mono(const std::vector<std::int16_t>& samples)
{
    return MakeWave(PcmFormat(1, 44100, 16), samples);
}

// A sound list bound to a loopback sound device. The list goes first, then the device.
struct Rig {
    // Members are built in this order and destroyed in reverse. Sound holds raw pointers to the
    // backend and the clock, so both must stand before it.
    std::unique_ptr<TSoundBackend> Backend;
    TSimulatedClock Clock;
    TDXSound Sound;
    TDXWaveList List{nullptr};

    explicit Rig(std::unique_ptr<TSoundBackend> backend = CreateLoopbackSoundBackend())
        : Backend(std::move(backend)), Sound(nullptr, Backend.get(), &Clock)
    {
        // The list is tied to the device while that is still closed; opening the device later is
        // what binds and loads the items.
        List.SetDXSound(&Sound);
    }
    // The reference points at an item the list owns, and tests keep using it after further Adds.
    // Items are mostly added before the device opens; tests that add one later and need it bound
    // call Initialize on it themselves.
    TWaveCollectionItem& Add(const std::string& name, const TWave& wave, bool looped = false)
    {
        TWaveCollectionItem& item = List.Items().Add();
        item.SetName(name);
        item.SetLooped(looped);
        item.SetWave(wave);
        return item;
    }
    // The qualified name is needed because this member hides the free function of the same name.
    TRendered Render(int frames) { return soundtest::Render(*Backend, frames); }
};

// Counts the extra buffers alone. A looped item sounds through its main buffer and would count as
// 0 here.
int Playing(const TWaveCollectionItem& item)
{
    int n = 0;
    for (const auto& b : item.PlayBuffers())
        n += b->Playing() ? 1 : 0;
    return n;
}

// Returns the message as a copy, since the exception is gone once the handler ends. Exceptions not
// derived from Exception pass through and fail the test.
std::string MessageOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.what();
    }
    return "(no error)";
}
} // namespace

TEST(WaveList, OpeningTheDeviceBindsAndLoadsEveryItem)
{
    Rig rig;
    TWaveCollectionItem& shot = rig.Add("mg", Mono(Dc(100, 10)));
    TWaveCollectionItem& empty = rig.Add("silence", TWave{});
    EXPECT_FALSE(shot.Initialized());
    // Although the list already knows its device, its items see none until the device is open.
    EXPECT_EQ(rig.List.Items().DXSound(), nullptr);
    rig.Sound.Loaded();
    EXPECT_TRUE(rig.List.Items().Initialized());
    EXPECT_EQ(rig.List.Items().DXSound(), &rig.Sound);
    ASSERT_TRUE(shot.Initialized());
    ASSERT_NE(shot.Buffer(), nullptr);
    EXPECT_FALSE(shot.Buffer()->Playing());
    // Being initialized means being bound to the open device; it does not promise a buffer, so
    // code using Buffer() has to allow for null.
    EXPECT_TRUE(empty.Initialized());
    EXPECT_EQ(empty.Buffer(), nullptr) << "a wave without samples gets no main buffer";

    rig.Sound.Finalize();
    EXPECT_FALSE(shot.Initialized());
    EXPECT_EQ(shot.Buffer(), nullptr);
    EXPECT_EQ(rig.List.Items().DXSound(), nullptr);
}

TEST(WaveList, BindingToAnOpenDeviceAndLeavingIt)
{
    auto backend = CreateLoopbackSoundBackend();
    TDXSound sound(nullptr, backend.get());
    sound.Initialize();
    TDXWaveList list(nullptr);
    TWaveCollectionItem& item = list.Items().Add();
    item.SetWave(Mono(Dc(10, 1)));
    // The device is already open here, so no opening will follow that could load the item;
    // registering has to do it.
    list.SetDXSound(&sound);
    EXPECT_TRUE(item.Initialized());
    EXPECT_NE(item.Buffer(), nullptr) << "snRestore came with the registration";
    list.SetDXSound(nullptr);
    EXPECT_FALSE(item.Initialized()) << "leaving an open device finalizes";
    EXPECT_EQ(item.Buffer(), nullptr);
    list.SetDXSound(&sound);
    {
        // The device goes first: the list is told and lets go of it.
        auto doomed = std::make_unique<TDXSound>(nullptr, backend.get());
        // Closing the first device while the list is still tied to it unbinds the item, so the
        // change to the second one starts from an unbound state.
        sound.Finalize();
        doomed->Initialize();
        list.SetDXSound(doomed.get());
        EXPECT_TRUE(item.Initialized());
        // Destroying the device must clear the list's pointer to it, or the list would be left
        // holding a dangling one.
        doomed.reset();
        EXPECT_EQ(list.DXSound(), nullptr);
        EXPECT_FALSE(item.Initialized());
    }
}

TEST(WaveList, QuickOneShotPlaysOverlapAndAPlayAfterThemReusesTheFirstBuffer)
{
    Rig rig;
    // At 44100 Hz, 3750 frames last 85 ms. The shots start 441 frames, or 10 ms, apart, so they
    // overlap, and their constant levels add up to 1000, 2000 and 3000.
    TWaveCollectionItem& shot = rig.Add("mg", Mono(Dc(3750, 1000))); // 85 ms
    rig.Sound.Initialize();
    shot.Play(false);
    EXPECT_EQ(rig.Render(441).L(440), 1000);
    shot.Play(false);
    EXPECT_EQ(rig.Render(441).L(440), 2000);
    shot.Play(false);
    const TRendered three = rig.Render(441);
    EXPECT_EQ(three.L(0), 3000) << "three shots sound at once";
    EXPECT_EQ(three.R(0), 3000);
    EXPECT_EQ(shot.PlayBuffers().size(), 3u);
    EXPECT_EQ(Playing(shot), 3);
    EXPECT_FALSE(shot.Buffer()->Playing()) << "the main buffer only holds the samples";

    // The last shot starts at frame 882 and ends at 4632; this render runs up to frame 5323, so
    // all three are over.
    EXPECT_TRUE(rig.Render(4000).Samples.back() == 0);
    EXPECT_EQ(Playing(shot), 0);
    TDirectSoundBuffer* first = shot.PlayBuffers()[0].get();
    // An idle buffer is taken before a new one is made, and the search begins with the front of
    // the pool.
    shot.Play(false);
    EXPECT_EQ(shot.PlayBuffers().size(), 3u) << "no new buffer";
    EXPECT_TRUE(first->Playing());
    EXPECT_EQ(Playing(shot), 1);
    EXPECT_EQ(rig.Render(10).L(5), 1000);
}

TEST(WaveList, AFullPoolRestartsTheOldestPlayWhichBecomesTheNewest)
{
    Rig rig;
    // Sample i of the ramp has the value i + 1, so a level tells which frame is playing.
    TWaveCollectionItem& shot = rig.Add("mg", Mono(Ramp(20000)));
    shot.SetMaxPlayingCount(2);
    rig.Sound.Initialize();
    shot.Play(false); // A at 0
    rig.Render(1000);
    shot.Play(false); // B at 1000
    rig.Render(1000);
    TDirectSoundBuffer* a = shot.PlayBuffers()[0].get();
    TDirectSoundBuffer* b = shot.PlayBuffers()[1].get();
    shot.Play(false); // the pool is full: A restarts at 2000
    EXPECT_EQ(shot.PlayBuffers().size(), 2u);
    // The pool is kept in order of age with the oldest play in front, so a restarted buffer has to
    // move to the back. That order is what picks the next one to restart.
    EXPECT_EQ(shot.PlayBuffers()[0].get(), b);
    EXPECT_EQ(shot.PlayBuffers()[1].get(), a);
    // A from its first sample, B at its frame 1000: 1 + 1001.
    EXPECT_EQ(rig.Render(1).L(0), 1 + 1001);
    rig.Render(99);
    shot.Play(false); // now B is the oldest and restarts
    EXPECT_EQ(shot.PlayBuffers()[0].get(), a);
    EXPECT_EQ(shot.PlayBuffers()[1].get(), b);
    // A has played 100 frames since its restart and is at value 101, while B begins again at 1.
    EXPECT_EQ(rig.Render(1).L(0), 101 + 1);
}

TEST(WaveList, PlayOnALoopedItemRestartsItFromItsFirstSample)
{
    Rig rig;
    TWaveCollectionItem& motor = rig.Add("motor", Mono(Ramp(1000)), true);
    rig.Sound.Initialize();
    motor.Play(false);
    TRendered out = rig.Render(1500);
    EXPECT_EQ(out.L(999), 1000);
    EXPECT_EQ(out.L(1000), 1) << "it loops";
    // A loop has no end to wait for, so the wait flag must be ignored here or the call would not
    // return. Nothing captured shows that no time was spent waiting.
    motor.Play(true); // returns at once on a looped item
    EXPECT_TRUE(rig.Backend->Captured().empty());
    out = rig.Render(3);
    // After 1500 frames the loop stood at frame 500 and would have gone on with 501; the value 1
    // shows the restart.
    EXPECT_EQ(out.L(0), 1);
    EXPECT_EQ(out.L(2), 3);
    EXPECT_TRUE(motor.PlayBuffers().empty());
    EXPECT_TRUE(motor.Buffer()->Playing());
}

TEST(WaveList, FrequencyTwiceTheRecordedRateDoublesThePitch)
{
    Rig rig;
    // The wave holds one second of 441 whole cycles, so it loops without a jump. Half a second has
    // 220.5 cycles with two zero crossings each, about 441. Twice the rate gives 882, and three
    // quarters gives about 331.
    TWaveCollectionItem& motor = rig.Add("motor", Mono(Sine(44100, 44100, 441)), true);
    rig.Sound.Initialize();
    motor.Play(false);
    const int base = rig.Render(22050).ZeroCrossings(0);
    motor.SetFrequency(88200);
    rig.Render(441); // the rate changes within one mixing period
    const TRendered doubled = rig.Render(22050);
    EXPECT_NEAR(base, 441, 2);
    EXPECT_NEAR(doubled.ZeroCrossings(0), 882, 4);
    EXPECT_NEAR(doubled.ZeroCrossings(1), 882, 4);
    // Three quarters of the rate: lower.
    motor.SetFrequency(33075);
    rig.Render(441);
    EXPECT_NEAR(rig.Render(22050).ZeroCrossings(0), 331, 3);
    EXPECT_EQ(motor.Frequency(), 33075);
}

TEST(WaveList, FrequencyBeforeTheDeviceOpensAppliesAtRestore)
{
    Rig rig;
    TWaveCollectionItem& motor = rig.Add("motor", Mono(Sine(44100, 44100, 441)), true);
    // With no device open the rate is just stored on the item, and the restore hands it to the new
    // main buffer.
    motor.SetFrequency(88200);
    EXPECT_EQ(motor.Frequency(), 88200);
    rig.Sound.Initialize();
    // An ASSERT, since the next line dereferences the buffer.
    ASSERT_NE(motor.Buffer(), nullptr);
    EXPECT_EQ(motor.Buffer()->Frequency(), 88200);
    motor.Play(false);
    EXPECT_NEAR(rig.Render(22050).ZeroCrossings(0), 882, 4);
}

TEST(WaveList, FrequencyReachesTheMainBufferAtOnceAndExtraBuffersAtTheirNextPlay)
{
    Rig rig;
    TWaveCollectionItem& shot = rig.Add("mg", Mono(Ramp(20000)));
    rig.Sound.Initialize();
    shot.Play(false);
    shot.SetFrequency(22050);
    EXPECT_EQ(shot.Buffer()->Frequency(), 22050);
    EXPECT_EQ(shot.PlayBuffers()[0]->Frequency(), 44100) << "the sounding shot keeps its rate";
    TRendered out = rig.Render(100);
    // Value 100 at frame 99 means one sample per output frame, the rate the shot started with.
    EXPECT_EQ(out.L(99), 100);
    // The first shot is still sounding, so this play takes a second buffer, which starts with the
    // rate now set on the item.
    shot.Play(false);
    EXPECT_EQ(shot.PlayBuffers()[1]->Frequency(), 22050);
}

TEST(WaveList, PlayWithWaitReturnsAfterTheEndOfAOneShotPlay)
{
    Rig rig;
    TWaveCollectionItem& shot = rig.Add("mg", Mono(Dc(4000, 700)));
    rig.Sound.Initialize();
    shot.Play(true);
    ASSERT_EQ(shot.PlayBuffers().size(), 1u);
    EXPECT_FALSE(shot.PlayBuffers()[0]->Playing());
    // The wait rendered 10 ms per poll: the whole sound, then at most one poll of silence.
    const TRendered waited = soundtest::TRendered{rig.Backend->TakeCaptured()};
    ASSERT_GE(waited.Frames(), 4000);
    // Together with the multiple of 441 this leaves one possible length: ten polls, 4410 frames,
    // of which the last 410 are silent.
    EXPECT_LT(waited.Frames(), 4000 + 441);
    EXPECT_EQ(waited.Frames() % 441, 0);
    EXPECT_EQ(waited.L(0), 700);
    EXPECT_EQ(waited.R(3999), 700);
    // Failed EXPECTs do not stop the test, so the guard keeps the access inside the captured
    // frames.
    if (waited.Frames() > 4000) {
        EXPECT_EQ(waited.L(4000), 0);
    }
}

TEST(WaveList, WithoutADeviceTheListDoesNothingAndReportsNothing)
{
    // This backend offers no device, so opening fails quietly and the calls below have nothing to
    // act on. Waiting for a play to end must return as well, since no play has started.
    Rig rig(TSoundBackend::CreateNone());
    TWaveCollectionItem& shot = rig.Add("mg", Mono(Dc(10, 1)));
    TWaveCollectionItem& motor = rig.Add("motor", Mono(Dc(10, 1)), true);
    EXPECT_NO_THROW(rig.Sound.Loaded());
    EXPECT_FALSE(rig.Sound.Initialized());
    EXPECT_NO_THROW({
        shot.Play(true);
        shot.Play(false);
        motor.Play(false);
        motor.SetFrequency(7500);
        motor.Stop();
        motor.SetLooped(false);
        shot.SetMaxPlayingCount(3);
    });
    EXPECT_EQ(motor.Frequency(), 7500) << "only recorded";
    EXPECT_FALSE(shot.Initialized());
    EXPECT_EQ(shot.Buffer(), nullptr);
    EXPECT_TRUE(shot.PlayBuffers().empty());
    // Finding items by name does not depend on a device.
    EXPECT_EQ(&rig.List.Items().Find("MG"), &shot);
}

TEST(WaveList, FindIgnoresLetterCaseAndReportsMissingNames)
{
    Rig rig;
    TWaveCollectionItem& first = rig.Add("mg", TWave{});
    TWaveCollectionItem& motor = rig.Add("Motor", TWave{});
    EXPECT_EQ(&rig.List.Items().Find("MG"), &first);
    EXPECT_EQ(&rig.List.Items().Find("motor"), &motor);
    // Differs from the first item's name in letter case alone, so both match "mg" and the later
    // one is returned.
    TWaveCollectionItem& second = rig.Add("MG", TWave{});
    EXPECT_EQ(&rig.List.Items().Find("mg"), &second) << "the item named last wins";
    try {
        rig.List.Items().Find("Gun");
        ADD_FAILURE() << "found a missing item";
    } catch (const EWaveCollectionError& e) {
        // The message quotes the name as it was asked for.
        EXPECT_STREQ(e.what(), "Wave 'Gun' not found");
    }
}

TEST(WaveList, LoopedAndMaxPlayingCountChanges)
{
    Rig rig;
    TWaveCollectionItem& item = rig.Add("x", Mono(Dc(30000, 500)), true);
    rig.Sound.Initialize();
    item.Play(false);
    // Stopping happens on a real change of value, so code may set the property repeatedly without
    // cutting off the sound.
    item.SetLooped(true); // the same value stops nothing
    EXPECT_EQ(rig.Render(10).L(5), 500);
    item.SetLooped(false);
    EXPECT_FALSE(item.Looped());
    EXPECT_TRUE(rig.Render(10).Silent()) << "a different value stops every buffer";

    item.Play(false);
    item.Play(false);
    // Two one-shot plays at once need two extra buffers, each at 500, which gives the 1000 below.
    EXPECT_EQ(item.PlayBuffers().size(), 2u);
    EXPECT_EQ(rig.Render(10).L(5), 1000);
    item.SetLooped(true);
    EXPECT_TRUE(rig.Render(10).Silent());

    item.SetLooped(false);
    // Changing Looped stopped the pool without freeing it, so this play reuses an idle buffer and
    // the size stays 2.
    item.Play(false);
    // Negative counts are raised to 0, which is already the value here, so nothing changes. Zero
    // does not forbid playing: the shot just started under it.
    item.SetMaxPlayingCount(-3);
    EXPECT_EQ(item.MaxPlayingCount(), 0);
    EXPECT_EQ(item.PlayBuffers().size(), 2u) << "the same value keeps the pool";
    // A different count frees the whole pool, including a buffer that is still sounding.
    item.SetMaxPlayingCount(1);
    EXPECT_TRUE(item.PlayBuffers().empty());
    EXPECT_TRUE(rig.Render(10).Silent()) << "freed buffers fall silent";
}

TEST(WaveList, AnItemWithoutSamplesReportsItsMissingBuffer)
{
    Rig rig;
    TWaveCollectionItem& item = rig.Add("void", TWave{}, true);
    rig.Sound.Initialize();
    const std::string notMade = "IDirectSoundBuffer not made";
    // A looped item needs its main buffer, and without samples there is none, so its calls report
    // that instead of passing over it.
    EXPECT_EQ(MessageOf([&] { item.Play(false); }), notMade);
    EXPECT_EQ(MessageOf([&] { item.SetFrequency(8000); }), notMade);
    EXPECT_EQ(MessageOf([&] { item.Stop(); }), notMade);
    // A change of Looped stops the item first. As that throws, the new value is not stored, in
    // contrast to the frequency, which is stored before the failure.
    EXPECT_EQ(MessageOf([&] { item.SetLooped(false); }), notMade);
    EXPECT_EQ(item.Frequency(), 8000) << "stored before it failed";
    // Looped was not changed, as Stop failed first; as a one-shot item Play does nothing.
    EXPECT_TRUE(item.Looped());
    TWaveCollectionItem& shot = rig.Add("void shot", TWave{});
    // The item was added after the device opened, so it has to be bound by hand.
    shot.Initialize();
    EXPECT_NO_THROW(shot.Play(true));
    EXPECT_TRUE(shot.PlayBuffers().empty());
}

TEST(WaveList, AWaveTheDeviceCannotHoldFailsTheRestore)
{
    Rig rig;
    TWave bad;
    // The device refuses this 24-bit format, so the restore that comes with opening it fails and
    // the error reaches the caller of Initialize.
    bad.FormatData = PcmFormat(1, 44100, 24);
    bad.SampleData = Bytes(30, 0);
    TWaveCollectionItem& item = rig.Add("bad", bad);
    EXPECT_EQ(MessageOf([&] { rig.Sound.Initialize(); }), "Sound Buffer cannot be made");
    // The buffer stays, without samples: later calls report it instead of loading again.
    TDirectSoundBuffer* kept = item.Buffer();
    ASSERT_NE(kept, nullptr);
    EXPECT_FALSE(kept->IsMade());
    const std::string notMade = "IDirectSoundBuffer not made";
    EXPECT_EQ(MessageOf([&] { item.Play(false); }), notMade);
    EXPECT_EQ(MessageOf([&] { item.SetFrequency(8000); }), notMade);
    EXPECT_EQ(MessageOf([&] { item.Stop(); }), notMade);
    item.SetLooped(false); // the same value: nothing to stop
    // The stop that precedes the change fails, so the item remains a one-shot.
    EXPECT_EQ(MessageOf([&] { item.SetLooped(true); }), notMade);
    EXPECT_EQ(MessageOf([&] { item.Play(false); }), notMade) << "still not looped";
    EXPECT_EQ(item.Buffer(), kept);
    EXPECT_TRUE(item.PlayBuffers().empty());

    // The next restore pass loads again, into the same buffer.
    item.SetWave(Mono(Dc(100, 400)));
    rig.Sound.Restore();
    EXPECT_EQ(item.Buffer(), kept);
    EXPECT_TRUE(kept->IsMade());
    // The shot plays through an extra buffer with the samples just loaded into the main one.
    item.Play(false);
    EXPECT_EQ(rig.Render(10).L(5), 400);
}

// Stopping an item that is bound but not restored yet makes nothing: it reports the missing
// buffer, and so does a change of Looped, which stops first. Play and Frequency still make it.
TEST(WaveList, StopOnABoundItemWithoutItsBufferReportsItAndMakesNothing)
{
    Rig rig;
    rig.Sound.Initialize();
    // The device was open before this item existed, so the restore that comes with opening has not
    // reached it. Initialize then binds it without loading, which leaves it bound and without a
    // buffer.
    TWaveCollectionItem& item = rig.Add("late", Mono(Dc(100, 300)));
    item.Initialize();
    ASSERT_TRUE(item.Initialized());
    ASSERT_EQ(item.Buffer(), nullptr);
    const std::string notMade = "IDirectSoundBuffer not made";
    EXPECT_EQ(MessageOf([&] { item.Stop(); }), notMade);
    EXPECT_EQ(MessageOf([&] { item.SetLooped(true); }), notMade);
    EXPECT_FALSE(item.Looped());
    EXPECT_EQ(item.Buffer(), nullptr);

    item.SetFrequency(44100); // made here
    ASSERT_NE(item.Buffer(), nullptr);
    EXPECT_NO_THROW(item.Stop());
    // The same call that failed above now succeeds, because the stop it begins with finds a
    // buffer.
    item.SetLooped(true);
    item.Play(false);
    EXPECT_EQ(rig.Render(10).L(5), 300);
}

TEST(WaveList, AssignCopiesEverySettingAndTheName)
{
    Rig rig;
    TWaveCollectionItem& source = rig.Add("motor", Mono(Ramp(100)), true);
    source.SetMaxPlayingCount(4);
    source.SetFrequency(22050);
    // Pan and Volume are plain fields without a setter, so writing them reaches no buffer by
    // itself; the restore passes them on.
    source.Pan = -200;
    source.Volume = -300;
    TWaveCollectionItem& target = rig.Add("other", TWave{});
    rig.Sound.Initialize();
    EXPECT_TRUE(target.Initialized());
    // The target is bound but had no samples and so no buffer. Assign has to load the new wave at
    // once, as no further restore is due.
    target.Assign(source);
    EXPECT_EQ(target.Name(), "motor");
    EXPECT_TRUE(target.Looped());
    EXPECT_EQ(target.MaxPlayingCount(), 4);
    EXPECT_EQ(target.Frequency(), 22050);
    EXPECT_EQ(target.Pan, -200);
    EXPECT_EQ(target.Volume, -300);
    EXPECT_EQ(target.Wave().SampleData, source.Wave().SampleData);
    ASSERT_NE(target.Buffer(), nullptr) << "a bound item is restored with the new wave";
    EXPECT_EQ(target.Buffer()->Frequency(), 22050);
    EXPECT_EQ(target.Buffer()->Pan(), -200);
    EXPECT_EQ(target.Buffer()->Volume(), -300);

    // The list's Items write copies item by item.
    TWaveCollection copy;
    copy.Assign(rig.List.Items());
    ASSERT_EQ(copy.Count(), 2);
    // Index 1 is the target, which took over the name "motor". The copied collection has no
    // device, so its items are unbound.
    EXPECT_EQ(copy.Items(1).Name(), "motor");
    EXPECT_FALSE(copy.Items(1).Initialized());
    TDXWaveList other(nullptr);
    other.SetItems(copy);
    // Both items now answer to this name and carry the same frequency, so either would satisfy the
    // check.
    EXPECT_EQ(other.Items().Find("MOTOR").Frequency(), 22050);
}

TEST(WaveList, ALostOutputRemakesEveryMainBufferAndLeavesThemStopped)
{
    Rig rig;
    TWaveCollectionItem& shot = rig.Add("mg", Mono(Dc(2000, 100)));
    TWaveCollectionItem& motor = rig.Add("motor", Mono(Dc(2000, 1000)), true);
    rig.Sound.Initialize();
    motor.Play(false);
    EXPECT_EQ(rig.Render(10).L(5), 1000);
    // The output is lost while the device still exists, so it can be remade at once, without
    // waiting for a reconnect.
    rig.Backend->SimulateLoss();
    shot.Play(false); // finds the output lost: the device restores every item instead
    EXPECT_FALSE(motor.Buffer()->Playing());
    // The shot that discovered the loss is dropped too; it is not played after the restore.
    EXPECT_TRUE(rig.Render(10).Silent()) << "the looped sound waits for its next Play";
    shot.Play(false);
    motor.Play(false);
    // The shot at 100 and the motor at 1000 add up.
    EXPECT_EQ(rig.Render(10).L(5), 1100);
}

TEST(WaveList, AVanishedDeviceIsAwaitedSilentlyAndOnItsReturnTheLoopAndTheShotsSoundAgain)
{
    Rig rig;
    TWaveCollectionItem& shot = rig.Add("mg", Mono(Dc(200, 100)));
    TWaveCollectionItem& motor = rig.Add("motor", Mono(Dc(2000, 1000)), true);
    TWaveCollectionItem& hum = rig.Add("hum", Mono(Dc(2000, 10)), true);
    int restores = 0;
    int key = 0;
    // The address of key identifies this registration. The handler counts restore notices and so
    // shows how often the waves are reloaded.
    rig.Sound.RegisterNotifyEvent(&key, [&](TDXSound&, TDXSoundNotifyType n) {
        if (n == snRestore)
            ++restores;
    });
    rig.Sound.Initialize();
    motor.Play(false);
    hum.Play(false);
    hum.Stop(); // stopped before the loss: it stays stopped after the return
    shot.Play(false);
    EXPECT_EQ(rig.Render(10).L(5), 1100);
    // The shot has 200 frames and is over after this, leaving an idle buffer in the pool and the
    // motor as the one sound still playing when the device vanishes.
    rig.Render(400); // the shot ends
    // Holding the old output keeps its address in use, so the later comparison cannot be fooled by
    // a new output made in the same place.
    const std::shared_ptr<TSoundOutput> before = rig.Sound.Output();

    rig.Backend->SimulateUnplug();
    // Clears the count from opening the device, so that what follows counts reloads after the loss
    // alone.
    restores = 0;
    for (std::uint32_t t = 0; t < 5; ++t) {
        rig.Clock.Advance(100);
        shot.Play(false);
    }
    EXPECT_TRUE(rig.Sound.DeviceGone());
    EXPECT_EQ(restores, 0) << "no reload while the device is gone";
    EXPECT_TRUE(rig.Render(100).Silent());
    // The main buffer survives while the device is gone; it is what remembers that the loop was
    // playing.
    ASSERT_NE(motor.Buffer(), nullptr);

    rig.Backend->SimulatePlugIn();
    rig.Clock.Advance(1000);
    // Unlike after a lost output, this shot is heard, and the loop resumes without a new Play:
    // 1000 + 100 is the 1100 below. The hum, stopped before the loss, would add another 10.
    shot.Play(false); // asks the device, which opens the default device again
    EXPECT_FALSE(rig.Sound.DeviceGone());
    EXPECT_EQ(restores, 1);
    EXPECT_NE(rig.Sound.Output(), before);
    EXPECT_TRUE(motor.Buffer()->Playing()) << "the looped sound plays on";
    EXPECT_FALSE(hum.Buffer()->Playing());
    EXPECT_EQ(rig.Render(10).L(5), 1100) << "the motor and the shot that found the device back";
    rig.Render(400);
    shot.Play(false);
    shot.Play(false);
    EXPECT_EQ(restores, 1) << "no reload per play once back";
    // The first shot back has ended, so this is the motor at 1000 and two new shots at 100 each.
    EXPECT_EQ(rig.Render(10).L(5), 1200);
    motor.Stop();
    EXPECT_EQ(rig.Render(10).L(5), 200);
}

TEST(WaveList, OnItsReturnEveryDuplicateLeavesTheVanishedDevice)
{
    Rig rig;
    TWaveCollectionItem& shot = rig.Add("mg", Mono(Dc(200, 100)));
    TWaveCollectionItem& motor = rig.Add("motor", Mono(Dc(2000, 1000)), true);
    rig.Sound.Initialize();
    // No time passes between the plays, so no buffer is idle and three are made.
    for (int i = 0; i < 3; ++i)
        shot.Play(false);
    ASSERT_EQ(shot.PlayBuffers().size(), 3u);
    rig.Render(400); // the shots end: three idle duplicates
    // A weak pointer, because a shared one would itself keep the old output alive and the check
    // for its release could not succeed.
    const std::weak_ptr<TSoundOutput> before = rig.Sound.Output();

    rig.Backend->SimulateUnplug();
    rig.Clock.Advance(100);
    // Setting a rate also asks the device for its state, so the loss is found without a play.
    motor.SetFrequency(22050); // the engine's rate, set every frame, notices the loss
    EXPECT_TRUE(rig.Sound.DeviceGone());
    rig.Backend->SimulatePlugIn();
    rig.Clock.Advance(TDXSound::ReconnectInterval);
    // The interval has passed, so this call may try to open the device again. The idle extra
    // buffers have to move as well, since one left behind would keep the old output alive.
    motor.SetFrequency(44100); // and the return, without a shot fired
    EXPECT_FALSE(rig.Sound.DeviceGone());
    EXPECT_TRUE(before.expired()) << "the old device, its voices and samples are let go";

    // The moved duplicates sound on the new device with the shot's samples, without new ones.
    motor.Stop();
    for (int i = 0; i < 3; ++i)
        shot.Play(false);
    EXPECT_EQ(shot.PlayBuffers().size(), 3u);
    EXPECT_EQ(Playing(shot), 3);
    EXPECT_EQ(rig.Render(10).L(5), 300);
}

TEST(WaveList, TheEngineSoundComesBackThroughItsRateAloneWithTheRateLastSet)
{
    Rig rig;
    TWaveCollectionItem& motor = rig.Add("motor", Mono(Dc(4410, 1000)), true);
    rig.Sound.Initialize();
    motor.Play(false);
    EXPECT_EQ(rig.Render(10).L(5), 1000);
    rig.Backend->SimulateUnplug();
    // The rate set while the device is gone is kept on the item, and the later 88200 replaces it,
    // so the loop must return with the newest value.
    motor.SetFrequency(22050); // the game sets the engine's rate every frame and plays it once
    EXPECT_TRUE(rig.Sound.DeviceGone());
    EXPECT_TRUE(rig.Render(10).Silent());
    rig.Backend->SimulatePlugIn();
    rig.Clock.Advance(TDXSound::ReconnectInterval);
    motor.SetFrequency(88200);
    EXPECT_FALSE(rig.Sound.DeviceGone());
    ASSERT_TRUE(motor.Buffer()->Playing());
    EXPECT_EQ(motor.Buffer()->Frequency(), 88200);
    // At twice the wave's rate the 4410 frames take 2205 output frames, then the loop goes on.
    const TRendered out = rig.Render(3000);
    EXPECT_EQ(out.L(100), 1000);
    EXPECT_EQ(out.L(2900), 1000);
    // The loop began again at its first frame on the new device. 3000 output frames at double rate
    // use up 6000 wave frames; less one pass of 4410 that leaves frame 1590, and with 2 bytes per
    // frame the position is 3180.
    EXPECT_EQ(motor.Buffer()->Position(), 2 * ((2 * 3000) % 4410));
}
