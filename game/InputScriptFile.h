#pragma once

#include "game/InputScript.h"

#include <string>

// The input script in a file; throws std::runtime_error "cannot read PATH" or the script's own
// "line N: ..." error.
TInputScript ReadInputScriptFile(const std::string& path);
