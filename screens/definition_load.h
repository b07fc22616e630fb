#pragma once
// Screens layer (screens/): may include screens, text-screen, terminal and core headers.
// Loading a definition file from the filenames screen, and the message
// shown when it can't be loaded.

#include <string_view>

#include "screens/run.h"

// Loads svyPath + name + ".SVY" into the questionnaire. When the file is
// missing, isn't a regular file, can't be read or is shorter than one
// record, it says so on row 16 (with the reason on row 17), waits for a key
// and changes nothing. Bytes after the first record are ignored; the run's
// questionLimit stays as it is.
void LoadDefinition(Run& run, std::string_view name);

// The load failure message for the DOS path and the reason; waits for a key,
// puts the desktop pattern back on rows 16-17 and leaves the window set to
// the inside of the filenames screen's frame.
void ShowLoadError(Run& run, std::string_view dosPath, std::string_view reason);

// The same box with a message of its own and a second line under it (none
// when empty): for a script that opened with lines it can't keep.
void ShowLoadNotice(Run& run, std::string_view message, std::string_view reason);
