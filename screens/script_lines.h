#pragma once
// Screens layer (screens/): may include screens, text-screen, terminal and core headers.
// The question editor's script window (F4, for a questionnaire opened from
// a script): the script's lines in their order, as Save writes them. A line
// that holds a question's field or a header is named (it is edited in the
// question editor); a line the questionnaire holds in a setting of its own
// is "held"; a line it doesn't hold at all is a locked step, its text shown:
// F7 and F8 move it up and down, Del deletes it (after a Y), Enter says it
// can't be edited. Nothing here changes a line's text.

#include "screens/run.h"

// Runs the window until Esc, over the question editor's window and its key
// lines, which the caller draws again. Does nothing without a script.
void ScriptLinesWindow(Run& run);
