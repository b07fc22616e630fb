#pragma once
// Program layer (app/): may include program, screens, text-screen, terminal and core headers.
// Opening a .Q-A script in the editor: the questionnaire it holds becomes
// the run's, as a loaded .SVY would.

#include <string>

#include "screens/run.h"

// Reads the script at the host path. When it can't be read or holds no
// questionnaire, the load error box says why and the questionnaire keeps its
// defaults. Otherwise the questionnaire is replaced (the run's questionLimit
// stays), and when lines would be lost on Save or the script was written
// with other switches than ASKWRITE.CFG's, the same box says so until a key
// is pressed.
void OpenScriptAtStart(Run& run, const std::string& hostPath);
