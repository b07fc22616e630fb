#pragma once
// Screens layer (screens/): may include screens, text-screen, terminal and core headers.
// Clears the screen, shows the closing lines and ends the program with exit
// code 0. The closing lines stay above the shell prompt; message, when not
// empty, follows them on the normal screen (one or more lines).

#include <string_view>

#include "screens/run.h"

[[noreturn]] void ExitScreen(Run& run, std::string_view message = {});
