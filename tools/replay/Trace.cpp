/*
 * Formats the trace table as comma-separated text, where the commas in TraceRow must match the 13
 * columns of TraceHeader, so a column without a value still keeps its place.
 */
#include "tools/replay/Trace.h"

#include "game/Form1.h"

#include <cstdio>

namespace {
std::string Exact(double v)
{
    char buffer[40];
    // 17 significant digits let a double be read back unchanged.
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
    std::string row = std::to_string(tick);
    row += ",,,,,,"; // x, y, angle, speed, fire_delay: no aircraft yet
    row += Exact(engine.X) + "," + Exact(engine.Y) + ",,,";
    row += std::to_string(engine.SpriteCount()) + "," + std::to_string(engine.PaintCount()) + ",";
    return row;
}
