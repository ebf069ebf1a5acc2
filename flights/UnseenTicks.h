#pragma once

#include <cstdint>
#include <functional>

class TForm1;

// What becomes of the shots sounding when unseen ticks begin: a jump stops them, since they
// belong to a moment left; work done aside from the moment shown leaves them to end.
enum class TShotsAfterwards { Stop, Leave };

// Runs the ticks from first to last by the tick's own rules (TForm1::Step) without their
// pictures or sounds, as a jump reaches its moment: holdInput(tick) puts each tick's input in
// place before it runs, after(tick) follows it.
void RunUnseenTicks(TForm1& form, std::int64_t first, std::int64_t last,
                    const std::function<void(std::int64_t tick)>& holdInput,
                    const std::function<void(std::int64_t tick)>& after = {},
                    TShotsAfterwards shots = TShotsAfterwards::Stop);
