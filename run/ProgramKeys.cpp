/*
 * Wraps the form's key handler in one that answers the program's keys first and then calls the old
 * handler.
 */
#include "run/ProgramKeys.h"

#include "game/Form1.h"
#include "run/Pause.h"

#include <utility>

void AddProgramKeys(TForm1& form, TPause& pause, std::function<void()> screenshot)
{
    // The old handler moves into the closure before the assignment replaces it. pause is held by
    // reference and must outlive the handler.
    form.OnKeyDown = [&pause, screenshot = std::move(screenshot),
                      inner = std::move(form.OnKeyDown)](TComponent* sender, std::uint16_t& key,
                                                         TShiftState shift) {
        if (!(shift & ssRepeat)) {
            if (key == VkP || key == VkPause)
                pause.Toggle();
            else if ((key == VkF12 || key == VkSnapshot) && screenshot)
                screenshot();
        }
        if (inner)
            inner(sender, key, shift);
    };
}
