#pragma once
#include <cstdint>
#include <string_view>

// The highlighted question-entry item, 1 to 7; kept for the whole run.
extern std::uint8_t& entryMenuPos;  // in the run's state

// Question-entry mode: its top-row menu until Previous or Esc. Returns with
// row 1 cleared. Save ends the program and does not return.
void EntryMenu();
// The help screen of question-entry mode; shows the first 8 characters of
// the name as item 1.
void EntryHelp(std::string_view outputName);
