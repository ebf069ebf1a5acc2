#include "game/Camera.h"

#include "core/Numeric.h"
#include "sprite/SpriteEngine.h"

#include <cstdint>

namespace {
// Half of a size: the integer taken as unsigned and shifted right by one bit.
double Half(std::int32_t size)
{
    return static_cast<double>(static_cast<std::uint32_t>(size) >> 1);
}
} // namespace

void FollowWithCamera(const TSprite& player, TSpriteEngine& engine, TSprite* back2, TSprite* back3)
{
    if (player.X > 314.0) {
        engine.X = Half(engine.Width) - player.X - Half(player.Width);
        const std::int64_t d = -RoundHalfEven64(engine.X);
        // Logical shifts of the 64-bit value; d is at least 2 whenever this runs.
        if (back2)
            back2->X = static_cast<double>(static_cast<std::uint64_t>(d) >> 2);
        if (back3)
            back3->X = static_cast<double>(static_cast<std::uint64_t>(d) >> 1);
    }
    if (!(player.Y >= -248.0))
        engine.Y = Half(engine.Height) - player.Y - Half(player.Height);
}
