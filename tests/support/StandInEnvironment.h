#pragma once

#include "platform/UserFolders.h"

#include <map>
#include <memory>
#include <string>

// A stand-in for getenv: these variables and no others.
inline TEnvironment StandInEnvironment(std::map<std::string, std::string> vars)
{
    auto shared = std::make_shared<std::map<std::string, std::string>>(std::move(vars));
    return [shared](const char* name) -> const char* {
        const auto it = shared->find(name);
        return it == shared->end() ? nullptr : it->second.c_str();
    };
}
