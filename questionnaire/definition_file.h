#pragma once
// The .SVY definition file: one 1839-byte record holding the questionnaire.

#include <string_view>

#include "screen/counted_text.h"

// Loads svyPath + name + ".SVY" into the questionnaire, or reports on row 16
// that it can't and changes nothing.
void LoadDefinition(std::string_view name);
