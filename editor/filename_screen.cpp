#include "editor/filename_screen.h"

std::uint8_t filenameItem = 1;

// Placeholders: the filenames screen and the output-name field plug in here.
void FilenameScreen() {}
void EditOutputName(int, int) {}
