#pragma once
// Program layer (app/): may include program, screens, text-screen, terminal and core headers.
// The program: start-up, then the main menu until the program ends, on a
// new run (the caller makes it on its console). Never returns; the run ends
// through EndProgram. The end clean-up that removes a Save's temporary files
// (SetEndCleanup(RemoveLiveTemporaries)) is the caller's to install, before
// the terminal's signal handlers.

#include <string>

#include "screens/run.h"

[[noreturn]] void RunAskwrite(Run& run);
// The same, with the definition file at the host path loaded after
// start-up, as Filename's load would: when it can't be, the message and the
// reason stand over the main screen until a key is pressed, and the
// questionnaire keeps its defaults.
[[noreturn]] void RunAskwriteLoading(Run& run, const std::string& hostPath);

// The load of RunAskwriteLoading; a name ending in ".Q-A" opens the
// questionnaire the script holds (OpenScriptAtStart).
void LoadAtStart(Run& run, const std::string& hostPath);

void StartUp(Run& run);
void TitleScreen(Run& run);
