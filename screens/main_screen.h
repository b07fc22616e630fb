#pragma once
// Screens layer (screens/): may include screens, text-screen, terminal and core headers.
// The main screen behind every menu: drawn at start-up, under the main menu
// and again after a screen that covered it.

#include "screens/run.h"

// Draws the static main screen: the ░ desktop, the rule lines and the blue
// status line on row 25.
void MainScreen(Run& run);
