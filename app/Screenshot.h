#pragma once

class TForm1;

// Saves the game's frame as it stands (the back surface, 640 x 480 whatever the window's size)
// as a PNG in the pictures folder, under Volantis/, and prints its path on standard output. A
// screenshot that cannot be saved is told on standard error; the game goes on either way.
void TakeScreenshot(TForm1& form);
