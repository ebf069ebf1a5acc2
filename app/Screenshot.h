#pragma once

#include "files/ScreenshotWriter.h"

class TForm1;

// F12's screenshots: the pictures folder found once (from user-dirs.dirs, as xdg-user-dir finds
// it, without starting it), each frame copied on the game's thread and encoded and written by a
// TScreenshotWriter (which skips a shot, telling it, while too many wait). Shots still being
// written when it goes are finished first.
class TScreenshots {
public:
    TScreenshots();
    void Take(TForm1& form);
    // Writes the shots taken, for a program that ends without its destructors.
    void Finish() { writer_.Finish(); }

private:
    TScreenshotWriter writer_;
};
