#include "game/Player.h"

#include "core/AngleTable.h"
#include "core/Numeric.h"
#include "game/Back.h"
#include "game/Bullet.h"
#include "game/Camera.h"
#include "game/Form1.h"

void TPlayer::Advance(std::int32_t)
{
    TDXInput& input = *Form->DXInput;

    // 1. The engine sound follows the speed the previous tick left.
    Form->DXWaveList1->Items().Find("motor").SetFrequency(
        static_cast<int>(RoundHalfEven64(Speed * 5000 + 5000)));

    // 2-4. Speed keys, then the heading: a dive gains up to 0.01, a climb loses up to 0.002.
    if (input.Keyboard->KeyPressed(109))
        Speed = Speed - 0.005;
    if (input.Keyboard->KeyPressed(107))
        Speed = Speed + 0.005;
    if (Angle < 128)
        Speed = Speed + AngleSin(Angle) * 0.01;
    else
        Speed = Speed + AngleSin(Angle) * 0.002;

    // 5-6. A hard floor, but above the soft ceiling only one subtraction per tick.
    if (!(Speed >= MinSpeed))
        Speed = MinSpeed;
    if (Speed > MaxSpeed)
        Speed = Speed - 0.003;

    // 7-8. The heading cycles through the 257 values 0 to 256.
    if (input.States.Contains(stLeft)) {
        Angle = Angle - 1;
        if (Angle == -1)
            Angle = 256;
    }
    if (input.States.Contains(stRight)) {
        Angle = Angle + 1;
        if (Angle == 257)
            Angle = 0;
    }

    // 9. Movement along the new heading.
    X = X + AngleCos(Angle) * Speed;
    Y = Y + AngleSin(Angle) * Speed;

    // 10. Camera.
    FollowWithCamera(*this, *Engine(), Form->Back2, Form->Back3);

    // 11. Gun.
    if (input.States.Contains(stButton1) && FireDelay == 0)
        Fire();
}

void TPlayer::Fire()
{
    auto* bullet = TSprite::Create<TBullet>(Engine());
    Form->DXWaveList1->Items().Find("mg").Play(false);
    FireDelay = 11;
    bullet->Image = &Form->DXImageList->Items().Find("Schuss");
    bullet->Angle = Angle;
    const std::int32_t a = bullet->Angle;
    // 7 pixels along the heading and 2 to its left, from the centre of the aircraft's box.
    bullet->X = AngleCos(a) * 7 + AngleSin(a) * 2;
    bullet->Y = AngleSin(a) * 7 - AngleCos(a) * 2;
    bullet->X = bullet->X + 7 + X;
    bullet->Y = bullet->Y + 7 + Y;
    bullet->SetZ(2);
    bullet->Width = 2;
    bullet->Height = 2;
    bullet->Speed = Speed + 5;
}
