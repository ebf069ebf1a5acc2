#pragma once

#include "game/Form1.h"

#include <functional>
#include <memory>

class TApplication;

// The program entry shared by the game and its headless replay: create the main form (an error
// while its stored data is read is reported and ends with exit code 1), run the loop, free the
// form in its shutdown order. onCreated sees the form before the loop starts. When the display
// fails to open when the window is first shown, the error box tells why and the program ends
// with exit code 1 without entering the loop.
int RunVolantis(TApplication& application, const std::function<void(TForm1&)>& onCreated = {},
                const TForm1Data& data = TForm1Data::Embedded());

// The same start without the loop, for a host that calls the loop back frame by frame
// (TApplication::RunFrame): the form shown and ready, or nothing (exit code 1, the error box
// shown) when its data or its display failed.
std::unique_ptr<TForm1> StartVolantis(TApplication& application,
                                      const std::function<void(TForm1&)>& onCreated = {},
                                      const TForm1Data& data = TForm1Data::Embedded());
