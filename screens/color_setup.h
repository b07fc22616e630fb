#pragma once
// Screens layer (screens/): may include screens, text-screen, terminal and core headers.
// The colour setup of the main menu: the colours the script gives the
// question text, the answer markoff and the markoff border.

#include <array>
#include <cstdint>
#include <string_view>

#include "screens/run.h"

// The names of colours 1 to 15 at [1] to [15], each padded with blanks to 13
// characters so a shorter name covers a longer one; [0] is unused (black is
// never offered).
extern const std::array<std::string_view, 16> colorNames;

// Runs the window until Esc; on return the window is columns 1-80, rows 1-24.
void ColorSetup(Run& run);
