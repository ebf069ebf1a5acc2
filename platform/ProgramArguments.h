#pragma once

#include <string>
#include <vector>

// The program's arguments after its name, in UTF-8: on Windows from the wide command line, since
// main's narrow argv holds only what the ANSI code page can spell.
std::vector<std::string> ProgramArguments(int argc, char** argv);
