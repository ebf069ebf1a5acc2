#include "platform/ProgramArguments.h"

// The bytes as given: Linux's arguments are UTF-8 in any UTF-8 locale, and a file name is bytes.
std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}
