#pragma once
// Clears the screen, shows the closing lines and ends the program with exit
// code 0. The closing lines stay above the shell prompt.
[[noreturn]] void ExitScreen();
