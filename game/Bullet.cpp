#include "game/Bullet.h"

#include "core/AngleTable.h"

void TBullet::Advance(std::int32_t)
{
    X = X + AngleCos(Angle) * Speed;
    Y = Y + AngleSin(Angle) * Speed;
    // Four independent tests; a second Kill does nothing.
    if (!(X >= 0))
        Kill();
    if (X > 5000)
        Kill();
    if (Y > 0)
        Kill();
    if (!(Y >= -3000))
        Kill();
}
