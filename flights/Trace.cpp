/*
 * Turns the state of the form, its player, sprite engine and sound list into CSV text, one row per
 * call. It only reads the form, so tracing does not alter the flight.
 */
#include "flights/Trace.h"

#include "game/Back.h"
#include "game/Form1.h"
#include "game/Player.h"

#include <cstdio>

namespace {
std::string Exact(double v)
{
    // 17 significant digits identify a double uniquely; the longest such text has 24 characters.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}
} // namespace

std::string TraceHeader()
{
    return "tick,x,y,angle,speed,fire_delay,engine_x,engine_y,back2_x,back3_x,sprite_count,"
           "paint_count,motor_frequency";
}

std::string TraceRow(const TForm1& form, std::int64_t tick)
{
    const TSpriteEngine& engine = form.DXSpriteEngine->Engine();
    const TPlayer* p = form.Player;
    const TWaveCollection& waves = form.DXWaveList1->Items();
    // Negative when the list has no such wave; the column then stays empty.
    const int motor = waves.IndexOf("motor");
    std::string row = std::to_string(tick);
    // The order must match the names in TraceHeader, and a missing object must still yield its
    // empty field, or later columns shift.
    for (const std::string& field :
         {p ? Exact(p->X) : std::string(), p ? Exact(p->Y) : std::string(),
          p ? std::to_string(p->Angle) : std::string(), p ? Exact(p->Speed) : std::string(),
          p ? std::to_string(p->FireDelay) : std::string(), Exact(engine.X), Exact(engine.Y),
          form.Back2 ? Exact(form.Back2->X) : std::string(),
          form.Back3 ? Exact(form.Back3->X) : std::string(), std::to_string(engine.SpriteCount()),
          std::to_string(engine.PaintCount()),
          motor >= 0 ? std::to_string(waves.Items(motor).Frequency()) : std::string()})
        row += "," + field;
    return row;
}
