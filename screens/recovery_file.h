#pragma once
// Screens layer (screens/): may include screens, text-screen, terminal and core headers.
// ASKWRITE.RCV: the questionnaire of a run that ends without Save after it
// changed, kept beside ASKWRITE.CFG in the current directory as an ordinary
// definition file, so `askwrite ASKWRITE.RCV` opens it again.

#include <string>

#include "screens/run.h"

inline constexpr const char* kRecoveryFileName = "ASKWRITE.RCV";

// The run's questionnaire as it is now counts as kept: after a load, and
// after a Save.
void NoteQuestionnaireKept(Run& run);

// True when the questionnaire differs from the one the run started with,
// last loaded or last saved (compared as the definition record Save writes).
bool QuestionnaireChanged(const Run& run);

// For the end of a run that did not save: when the questionnaire changed,
// writes it to ASKWRITE.RCV through the commit Save uses and returns the
// line that says so ("askwrite: unsaved questionnaire kept in ..."), or why
// it could not be kept. An unchanged questionnaire writes nothing and
// returns nothing. Ordinary code only: never from a signal handler.
std::string KeepUnsavedQuestionnaire(Run& run);

// After a successful Save: the questionnaire is kept, and when it came from
// ASKWRITE.RCV that file is removed, as the saved files now hold it.
void NoteQuestionnaireSaved(Run& run);

// True when the host path names the current directory's ASKWRITE.RCV.
bool IsRecoveryFile(const std::string& hostPath);
