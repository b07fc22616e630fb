#include "questionnaire/script_writer.h"

#include "app/exit_screen.h"

// Placeholder: writing plugs in here; for now Save only ends the run.
void SaveQuestionnaire() { ExitScreen(); }
