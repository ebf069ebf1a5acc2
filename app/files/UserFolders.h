#pragma once

#include <functional>
#include <string>

// The user's folders, as the XDG base directories and the home folder name them.

// getenv, or a stand-in for it.
using TEnvironment = std::function<const char*(const char* name)>;

// $HOME; empty when it is unset or empty.
std::string HomeFolder(const TEnvironment& env);
// $XDG_CONFIG_HOME, ~/.config when that is unset or not absolute; empty without a home.
std::string ConfigFolder(const TEnvironment& env);
// $XDG_STATE_HOME, ~/.local/state likewise.
std::string StateFolder(const TEnvironment& env);
