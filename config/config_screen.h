#pragma once
#include <cstdint>

// The configuration screen. On closing it refills its area with restoreChar
// (176 from the main menu, a blank at start-up) in attribute 7.
void ConfigScreen(std::uint8_t restoreChar);
