#pragma once

#include <string>

// The folder of the running program's executable, in UTF-8, without a trailing separator; empty
// when the system does not say.
std::string ProgramFolder();
