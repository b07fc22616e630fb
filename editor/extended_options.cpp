#include "editor/extended_options.h"

std::uint8_t optionsItem = 1;

// Placeholder: the extended options plug in here.
void ExtendedOptions() {}
