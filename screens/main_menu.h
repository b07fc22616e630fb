#pragma once
// Screens layer (screens/): may include screens, text-screen, terminal and core headers.

#include <cstdint>

#include "screens/run.h"

// The main menu loop on row 1. It ends the program through the exit screen.
[[noreturn]] void MainMenu(Run& run);
void MainHelp(Run& run);
