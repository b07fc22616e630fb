#pragma once
#include <cstdint>

// The highlighted main menu item, 1 to 6; kept for the whole run.
extern std::uint8_t& mainMenuPos;  // in the run's state

// Draws the static main screen: the ░ desktop, the rule lines and the blue
// status line on row 25.
void MainScreen();
// The main menu loop on row 1. It ends the program through the exit screen.
[[noreturn]] void MainMenu();
void MainHelp();
