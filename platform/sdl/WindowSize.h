#pragma once

struct SDL_Window;

// The size the window system gives the window, asked of it directly (one round trip on X11):
// SDL's own idea can lag behind a change of the screen's size. False where it cannot be asked
// (other video drivers).
bool RealWindowSize(SDL_Window* window, int& width, int& height);
