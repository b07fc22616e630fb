#pragma once
// Screens layer (screens/): may include screens, text-screen, terminal and core headers.
// The filenames window of the main menu: the output name, and loading a
// definition file into the questionnaire.

#include <cstdint>

#include "screens/run.h"

// Runs the window until Esc; on return the window is columns 1-80, rows 1-24.
void FilenameScreen(Run& run);

// Edits outputName in an 8-character field at (column, row) of the current
// window, upper-casing letters. Esc, or Enter on an empty field, keeps the
// old name.
void EditOutputName(Run& run, int column, int row);

// Reads a name at column 27, row 4 of the filenames window and loads that
// definition file. Esc, or Enter on an empty field, tries no load. A failed
// load is reported by the loader, which leaves the window set to the
// filenames window's inside.
void LoadByName(Run& run);
