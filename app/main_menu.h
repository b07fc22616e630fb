#pragma once

#include <cstdint>

#include "editor/run.h"

// Draws the static main screen: the ░ desktop, the rule lines and the blue
// status line on row 25.
void MainScreen(Run& run);
// The main menu loop on row 1. It ends the program through the exit screen.
[[noreturn]] void MainMenu(Run& run);
void MainHelp(Run& run);
