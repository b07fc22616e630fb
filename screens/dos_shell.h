#pragma once
// Screens layer (screens/): may include screens, text-screen, terminal and core headers.
// The temporary command shell of the configuration screen.

#include "screens/run.h"

// Clears the screen, runs the command interpreter named by COMSPEC, else
// SHELL, else /bin/sh, with no arguments, and waits for it. The screen is
// then put back exactly as it was, and the window is the inside of the
// configuration screen's frame. A shell that cannot be started is not
// reported.
void DosShell(Run& run);
