/*
 * Moves the changing part of a flight between the form's live objects and a plain TFlightState.
 * Capture only reads the form and refuses any sprite it has no record for. Restore keeps the
 * aircraft and layer objects and overwrites their fields, but frees the bullets and builds new
 * ones from their records. Bullet records point at the form's pictures, so a state belongs to the
 * form it was taken from. Silencing leftover one-shot sounds is a separate call that restoring
 * does not make.
 */
#include "game/FlightState.h"

#include "game/Back.h"
#include "game/Bullet.h"
#include "game/Form1.h"
#include "game/Player.h"
#include "platform/DirectSoundBuffer.h"

namespace {
// This order gives each LayerX index its meaning: capture and restore both go through it, so they
// must keep sharing it.
std::array<TBack*, 3> Layers(const TForm1& form)
{
    return {form.Back1, form.Back2, form.Back3};
}

bool IsLayer(const TForm1& form, const TSprite* sprite)
{
    for (const TBack* layer : Layers(form))
        if (sprite == layer)
            return true;
    return false;
}
} // namespace

TFlightState CaptureFlightState(const TForm1& form)
{
    if (!form.Player)
        throw EFlightStateError("a flight without its aircraft has no state to keep");
    TFlightState state;
    const TSpriteEngine& engine = form.DXSpriteEngine->Engine();
    state.EngineX = engine.X;
    state.EngineY = engine.Y;
    const TPlayer& player = *form.Player;
    state.PlayerX = player.X;
    state.PlayerY = player.Y;
    state.Speed = player.Speed;
    state.Angle = player.Angle;
    state.FireDelay = player.FireDelay;
    const auto layers = Layers(form);
    // A layer that does not exist is stored as 0.0 to keep the indexes aligned; restore skips null
    // layers.
    for (std::size_t i = 0; i < layers.size(); ++i)
        state.LayerX[i] = layers[i] ? layers[i]->X : 0.0;
    for (int i = 0; i < engine.ChildCount(); ++i) {
        const TSprite* sprite = engine.Children(i);
        if (sprite == form.Player || IsLayer(form, sprite))
            continue;
        const auto* bullet = dynamic_cast<const TBullet*>(sprite);
        // A record has no place for children or a dead mark. MoveAll ends with RemoveDead, so
        // capture belongs after a whole tick, not inside one.
        if (!bullet || sprite->ChildCount() > 0 || sprite->Dead())
            throw EFlightStateError("the flight holds a sprite whose state cannot be kept");
        state.Bullets.push_back({bullet->X, bullet->Y, bullet->Speed, bullet->Angle, bullet->Z(),
                                 bullet->Width, bullet->Height, bullet->Image});
    }

    const TDXInput& input = *form.DXInput;
    state.States = input.States.Bits();
    state.PreviousStates = input.PreviousStates.Bits();
    state.KeyFlags = input.Keyboard->KeyFlags;
    state.KeyboardStates = input.Keyboard->States.Bits();
    const TJoystick& joystick = *input.Joystick;
    state.AxisX = joystick.AxisX;
    state.AxisY = joystick.AxisY;
    state.AxisZ = joystick.AxisZ;
    state.POV = joystick.POV;
    state.Buttons = joystick.Buttons;
    state.JoystickStates = joystick.States.Bits();
    state.MouseStates = input.Mouse->States.Bits();

    const TWaveCollection& sounds = form.DXWaveList1->Items();
    // The rate cannot be worked out from the saved speed, because Advance sets it before changing
    // Speed. A tick that takes Speed from 1.0 to 1.005 leaves 10000, while 1.005 would give 10025.
    if (const int motor = sounds.IndexOf("motor"); motor >= 0)
        state.MotorFrequency = sounds.Items(motor).Frequency();
    return state;
}

void RestoreFlightState(TForm1& form, const TFlightState& state)
{
    // Checked before the first change, so this failure leaves the form as it was.
    if (!form.Player)
        throw EFlightStateError("a flight without its aircraft has no state to keep");
    TSpriteEngine& engine = form.DXSpriteEngine->Engine();
    // The bullets go, the newest first, and come again in the order they were fired: the
    // drawing order among equal Z (the newest first) is made again as the gun made it.
    for (int i = engine.ChildCount() - 1; i >= 0; --i) {
        // Going down from the last index, a sprite that leaves the list cannot shift one still to
        // be visited.
        TSprite* sprite = engine.Children(i);
        if (sprite != form.Player && !IsLayer(form, sprite))
            sprite->Free();
    }
    for (const TFlightState::TBullet& kept : state.Bullets) {
        // Unlike TPlayer::Fire, this plays no shot and leaves FireDelay alone; the gun's delay
        // comes from the state below.
        auto* bullet = TSprite::Create<TBullet>(&engine);
        bullet->Image = kept.Image;
        bullet->Angle = kept.Angle;
        bullet->X = kept.X;
        bullet->Y = kept.Y;
        bullet->SetZ(kept.Z);
        bullet->Width = kept.Width;
        bullet->Height = kept.Height;
        bullet->Speed = kept.Speed;
    }
    engine.X = state.EngineX;
    engine.Y = state.EngineY;
    TPlayer& player = *form.Player;
    player.X = state.PlayerX;
    player.Y = state.PlayerY;
    player.Speed = state.Speed;
    player.Angle = state.Angle;
    // A saved 5 keeps the gun blocked for five more ticks, as CountDownGun takes off one in each.
    player.FireDelay = state.FireDelay;
    const auto layers = Layers(form);
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (layers[i])
            layers[i]->X = state.LayerX[i];

    TDXInput& input = *form.DXInput;
    // ShowFrame does not update the input, so a picture drawn right after a restore shows the keys
    // held at the saved moment.
    input.States = TInputStates::FromBits(state.States);
    input.PreviousStates = TInputStates::FromBits(state.PreviousStates);
    input.Keyboard->KeyFlags = state.KeyFlags;
    input.Keyboard->States = TInputStates::FromBits(state.KeyboardStates);
    TJoystick& joystick = *input.Joystick;
    joystick.AxisX = state.AxisX;
    joystick.AxisY = state.AxisY;
    joystick.AxisZ = state.AxisZ;
    joystick.POV = state.POV;
    joystick.Buttons = state.Buttons;
    joystick.States = TInputStates::FromBits(state.JoystickStates);
    input.Mouse->States = TInputStates::FromBits(state.MouseStates);

    TWaveCollection& sounds = form.DXWaveList1->Items();
    if (const int motor = sounds.IndexOf("motor"); motor >= 0)
        sounds.Items(motor).SetFrequency(state.MotorFrequency);
}

void StopOneShotSounds(TForm1& form)
{
    TWaveCollection& sounds = form.DXWaveList1->Items();
    for (int i = 0; i < sounds.Count(); ++i) {
        TWaveCollectionItem& item = sounds.Items(i);
        if (item.Looped())
            continue;
        // One wave can have several play buffers, so overlapping shots are all stopped.
        for (const auto& buffer : item.PlayBuffers())
            buffer->Stop();
    }
}
