#pragma once
#include <cstdint>

// The selected item of the filenames screen, 1 or 2; kept between visits.
extern std::uint8_t filenameItem;

void FilenameScreen();
// Edits outputName in an 8-character field at (column, row) of the current
// window. Esc, or Enter on an empty field, keeps the old name.
void EditOutputName(int column, int row);
