#include "config/config_screen.h"

// Placeholder: the configuration screen plugs in here.
void ConfigScreen(std::uint8_t) {}
