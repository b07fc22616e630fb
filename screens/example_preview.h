#pragma once
// Screens layer (screens/): may include screens, text-screen, terminal and core headers.
// The example preview: the questionnaire tried on screen as a caller of the
// board meets it when the script runs, with the sysop typing the answers,
// then what completion changes and an example of the answer file. It selects
// and orders the slots as the script writer does and follows the same
// switches. Nothing is written to disk and the questionnaire is not changed.

#include <array>

#include "text/counted_text.h"
#include "screens/run.h"
#include "questionnaire/questionnaire.h"

// Runs the preview in the window 1-80 x 3-23. On return rows 3 to 23 show
// the desktop pattern again and the window is 1-80 x 1-24.
void ExamplePreview(Run& run);

// Shows one question (slot 1 to 20) with its markoff at the cursor and reads
// its answer into previewAnswers.
void PreviewQuestion(Run& run, int slot);
