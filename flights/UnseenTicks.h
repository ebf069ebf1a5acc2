#pragma once

#include <cstdint>
#include <functional>

class TForm1;

// Runs the ticks from first to last by the tick's own rules (TForm1::Step) without their
// pictures or sounds, as a jump reaches its moment: holdInput(tick) puts each tick's input in
// place before it runs, after(tick) follows it. No shot sound plays on afterwards.
void RunUnseenTicks(TForm1& form, std::int64_t first, std::int64_t last,
                    const std::function<void(std::int64_t tick)>& holdInput,
                    const std::function<void(std::int64_t tick)>& after = {});
