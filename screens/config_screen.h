#pragma once
// Screens layer (screens/): may include screens, text-screen, terminal and core headers.
// The configuration screen: the two directory prefixes, four switches and
// the temporary shell. Changes take effect in the working settings at once;
// ASKWRITE.CFG is written on closing when Enter was pressed at least once.

#include <cstdint>
#include <string_view>

#include "text/counted_text.h"
#include "screens/run.h"

// Runs the screen until Esc. On closing it selects the palette from the
// monochrome switch and refills its area (columns 5-76, rows 5-21) with
// restoreChar (the desktop's kDesktopChar from the main menu, a blank at
// start-up) in kDesktopAttr.
void ConfigScreen(Run& run, std::uint8_t restoreChar);

// Edits a prefix on row 2 or 4 of the screen's window. The field starts
// empty; the typed text replaces the path on Enter, also when it is empty,
// and the path is kept on Esc.
void EditPathField(Run& run, CountedText<40>& path, int row);

// Turns a switch off or on. A value other than 0 or 1 (only a hand-edited
// file holds one) counts as on, so it is turned off.
void ToggleSwitch(std::uint8_t& value);

// "Yes" for a switch that is on, "No " (the blank covers a previous "Yes")
// for one that is off.
std::string_view YesNoText(std::uint8_t value);
