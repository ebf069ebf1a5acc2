#pragma once

#include "sprite/BackgroundSprite.h"

// A landscape layer: a background chip map that adds nothing and never moves by itself.
class TBack : public TBackgroundSprite {};
