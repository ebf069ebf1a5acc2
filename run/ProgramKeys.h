#pragma once

#include <functional>

class TForm1;
class TPause;

// The keys the program answers around the game: P and Pause pause and go on, F12 and Print
// Screen take a screenshot. They reach the form's own key handler afterwards as before. A held
// key's repeats do nothing here.
void AddProgramKeys(TForm1& form, TPause& pause, std::function<void()> screenshot);

// Their virtual-key codes.
inline constexpr int VkPause = 0x13, VkSnapshot = 0x2C, VkP = 'P', VkF12 = 0x7B;
