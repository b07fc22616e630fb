#pragma once
// Screens layer (screens/): may include screens, text-screen, terminal and core headers.
// Loading a definition file from the filenames screen, and the message
// shown when it can't be loaded.

#include <string>
#include <string_view>

#include "questionnaire/definition_file.h"

#include "screens/run.h"

// Loads svyPath + name + ".SVY" into the questionnaire. When the file is
// missing, isn't a regular file, can't be read or is shorter than one
// record, it says so on row 16 (with the reason on row 17), waits for a key
// and changes nothing. Bytes after the first record are ignored; the run's
// questionLimit stays as it is.
void LoadDefinition(Run& run, std::string_view name);

// Loads NAME.SVX beside a .SVY just loaded into the run (the run's
// extension is replaced, by an empty one when there is none). Returns what
// to show when the sidecar is missing though the record says one was
// written, can't be read, is of a newer version or doesn't fit the record
// (the run then keeps the record's part alone), else "".
std::string LoadSidecar(Run& run, const std::string& definitionHostPath, const DefinitionRecord& record);
// That message in the load notice box, with a line saying the rest loaded;
// nothing for "".
void ShowSidecarNotice(Run& run, const std::string& message);

// The load failure message for the DOS path and the reason; waits for a key,
// puts the desktop pattern back on rows 16-17 and leaves the window set to
// the inside of the filenames screen's frame.
void ShowLoadError(Run& run, std::string_view dosPath, std::string_view reason);

// The same box with a message of its own and a second line under it (none
// when empty): for a script that opened with lines it can't keep.
void ShowLoadNotice(Run& run, std::string_view message, std::string_view reason);
