#pragma once
// Screens layer (screens/): may include screens, text-screen, terminal and core headers.

#include <cstdint>
#include <string_view>

#include "screens/run.h"

// Question-entry mode: its top-row menu until Previous or Esc. Returns with
// row 1 cleared. Save ends the program and does not return.
void EntryMenu(Run& run);
// The help screen of question-entry mode; shows the first 8 characters of
// the name as item 1.
void EntryHelp(Run& run, std::string_view outputName);
