#pragma once
// Screens layer (screens/): may include screens, text-screen, terminal and core headers.
// The question editor's settings window (F3): what the .SVY record can't
// hold about the question shown: its kind (free text, a choice among
// options, yes/no), Capitalise, the condition it is asked under (and the
// last question that condition covers), a step
// before it (a pause, a file shown) and a security or flag change when its
// answer equals a value. A choice's options have a window of their own.
// A setting the questionnaire can't hold is not made, and the window says
// why; one the run's board can't run as meant is made, and the window says
// that Save will refuse it.

#include "screens/run.h"

// Runs the window for question number (1 to 20) until Esc, over the
// question editor's window and its key lines, which the caller draws again.
void QuestionSettings(Run& run, int number);
