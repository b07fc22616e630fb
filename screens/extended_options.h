#pragma once
// Screens layer (screens/): may include screens, text-screen, terminal and core headers.
// The extended options of question-entry mode: the three headers, their
// centring, the security level and the flag changes A1 to D8. Everything is
// changed in the questionnaire in place and at once.

#include <array>
#include <cstdint>
#include <string_view>

#include "screens/run.h"

// The mark of each flag state on the options screen and its name in the flag
// editor, indexed by state 0 (leave), 1 (ON), 2 (OFF). The names are four
// characters each, so a shorter one covers a longer one.
extern const std::array<std::string_view, 3> flagMarks;
extern const std::array<std::string_view, 3> flagStateNames;

// Runs the screen until Esc; on return the window is columns 1-80, rows 1-24.
void ExtendedOptions(Run& run);

// Edits the eight flags of group 1 to 4 (A to D) until Esc, in a window of
// its own inside the options screen; it leaves that window set, and the
// caller clears its own inside afterwards.
void FlagEditor(Run& run, std::uint8_t group);
