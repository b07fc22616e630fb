#pragma once
// Program layer (app/): may include program, screens, text-screen, terminal and core headers.
// Start-up's side of ASKWRITE.CFG: loading it into the working settings,
// and the box shown when it had to be created.

#include "screens/run.h"

// Reads ASKWRITE.CFG into the working settings, or creates it with the
// defaults when it is missing, unreadable or shorter than 86 bytes; then
// returns true. The file is opened for reading only, so a read-only file
// is a valid configuration. A name that is there but not a regular file (a
// FIFO, a device) is refused, and when the file cannot be created the
// program ends with a fatal error whose exit code is the error number.
// Selects the palette from the monochrome switch. firstStart, when given,
// is set when there was no file of that name at all.
bool LoadConfig(Run& run, bool* firstStart = nullptr);

// The message box shown after the title screen when the file was created.
void ConfigMissingBox(Run& run);

// The lines below the configuration screen after the file was created:
// that the settings are the defaults (on a first start, that nothing is
// wrong), and where drive C: is, so the default directories' place is
// known before the first Save. They stay until the main menu clears them.
void FirstStartNote(Run& run, bool firstStart);
