/*
 * Reads a whole script file unchanged, in binary mode, and parses its text.
 */
#include "game/InputScriptFile.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

TInputScript ReadInputScriptFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file does not set badbit, so Parse receives an empty string.
    if (in.bad())
        throw std::runtime_error("cannot read " + path);
    return TInputScript::Parse(text.str());
}
