#pragma once
// Screens layer (screens/): may include screens, text-screen, terminal and core headers.
// The board the run follows, named on screen row 2 (the double line under
// the menu) while question-entry mode and the preview are open, so the
// sysop sees whose reading the preview and Save follow. For RemoteAccess,
// the board the scripts have always been written for, nothing is shown.

#include "screens/run.h"

// Writes " Board: NAME " at the right end of row 2 (ending in column 78),
// white on black. The window and the colours are left as they were.
void ShowBoardName(Run& run);
// Puts the double line back over it.
void HideBoardName(Run& run);
