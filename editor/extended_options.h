#pragma once
#include <cstdint>

// The selected item of the extended options, 1 to 9; kept between visits.
extern std::uint8_t optionsItem;

void ExtendedOptions();
