#pragma once

// Asks the system to end this thread's sleeps when asked rather than when convenient (Linux's
// timer slack, Windows' timer period): a wake-up that comes late pushes the game's whole tick
// schedule back. For the life of the process.
void AskForPreciseSleeps();
