#include "editor/color_setup.h"

std::uint8_t colorItem = 1;

// Placeholder: the colour setup plugs in here.
void ColorSetup() {}
