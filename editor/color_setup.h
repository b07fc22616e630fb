#pragma once
#include <cstdint>

// The selected item of the colour setup, 1 to 3; kept between visits.
extern std::uint8_t colorItem;

void ColorSetup();
