#pragma once

class TSprite;
class TSpriteEngine;

// The camera follows the aircraft once it is right of X 314 or above Y -248; each horizontal
// move shifts the two farther layers by a quarter and a half of it (whole pixels, from the
// rounded camera), which scrolls them at three quarters and half speed. A layer that could not be
// made (its picture missing from the stored data) is none here and simply not shifted.
void FollowWithCamera(const TSprite& player, TSpriteEngine& engine, TSprite* back2, TSprite* back3);
