#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class TComponent;
class TForm1;
class TFlightPlayback;
class TPause;

// The controls of a flight being watched (TFlightPlayback), for the program's keys and the
// page: where it stands, play and pause, one tick back and forth, slower and faster, any moment,
// and flying on from the moment it stands at. A speed changes how many ticks run each second,
// never a tick's rules: slower speeds stretch the timer's interval, faster ones run several whole
// ticks for each of its intervals. Once the viewer flies on the game runs at its own speed.
class TTimeline {
public:
    // Ticks per timer interval, as a fraction: 1/8 to 8 times the game's own speed.
    struct TSpeed {
        int Ticks, Intervals;
    };
    static constexpr std::array<TSpeed, 7> Speeds{
        {{1, 8}, {1, 4}, {1, 2}, {1, 1}, {2, 1}, {4, 1}, {8, 1}}};
    static constexpr int NormalSpeed = 3;

    // Takes the form's timer handler, which its own wraps; after the playback's Start.
    TTimeline(TForm1& form, TFlightPlayback& playback, TPause& pause);
    TTimeline(const TTimeline&) = delete;
    TTimeline& operator=(const TTimeline&) = delete;

    bool Watching() const;
    std::int64_t Tick() const;
    std::int64_t LastTick() const;
    bool Paused() const;
    int Speed() const { return speed_; }
    // "1/8" to "8".
    std::string SpeedName() const;

    void TogglePause();
    // Pause, then one tick on (with its picture, trace row and all) or the moment before.
    void StepForward();
    void StepBack();
    // Any moment, the pause kept; at the last tick the flight ends as when played there.
    void GoTo(std::int64_t tick);
    void Slower() { SetSpeed(speed_ - 1); }
    void Faster() { SetSpeed(speed_ + 1); }
    void SetSpeed(int index);
    // The viewer takes the controls at this moment; the pause ends.
    void FlyOn();

    // One line for the window's title: "watching 12.350 s of 60.000 s, tick 2470 of 12000,
    // speed 1/2, paused", or "flying on from tick 2470" once the viewer took over.
    std::string Status() const;
    // Called after each control's action and, while the flight plays, every few tenths of a
    // second; Tell calls it.
    std::function<void()> Changed;
    void Tell();

private:
    TForm1& form_;
    TFlightPlayback& playback_;
    TPause& pause_;
    std::function<void(TComponent*, std::int32_t)> tick_; // the form's timer handler
    int baseInterval_;
    int speed_ = NormalSpeed;
    std::uint32_t toldAt_ = 0;
};

// The timeline's keys, before the form's own: comma and full stop one tick back and forth,
// with Shift a second; [ and ] slower and faster; Home the start, End the last tick but one;
// 0 to 9 a tenth of the flight each; Enter flies on from here. Held keys repeat the steps.
void AddTimelineKeys(TForm1& form, TTimeline& timeline);

// Their virtual-key codes.
inline constexpr int VkReturn = 0x0D, VkEnd = 0x23, VkHome = 0x24, VkComma = 0xBC, VkPeriod = 0xBE,
                     VkOpenBracket = 0xDB, VkCloseBracket = 0xDD;
