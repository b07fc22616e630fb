#pragma once
// Screens layer (screens/): may include screens, text-screen, terminal and core headers.
// Save, the question-entry item: writes the .SVY definition file and the
// .Q-A script through the one commit (files/file_commit.h), echoing the
// script in a small window, and says what happened. Question-entry mode
// ends the program after a save.

#include <string>
#include <vector>

#include "screens/run.h"

// What Save did.
enum class SaveOutcome {
  Saved,     // both files replaced; the program should end
  NotSaved,  // refused or failed; the sysop has read why and the screen
             // needs redrawing
};

// Both files are first written to temporary files in their target
// directories and flushed to disk; they replace the targets only when both
// are complete, and a failure of the second replacement puts the first
// target's old file back. On any failure the error and the reason are
// shown until a key is pressed, with exactly which file holds what when
// the old pair could not be kept.
SaveOutcome SaveQuestionnaire(Run& run);

// The same; after a save, saved lists the files written, in the order they
// were replaced.
struct SavedFile {
  std::string dosPath;   // as the configuration names it: C:\RA\SURVEY.Q-A
  std::string hostPath;  // the file it is on this system
};
SaveOutcome SaveQuestionnaireListing(Run& run, std::vector<SavedFile>& saved);

// What a look at the save directories found of a save that was cut off
// (files/file_commit.h, RecoverCommits), shown until a key is pressed;
// nothing when said is empty.
void ShowRecoveredCommits(Run& run, const std::vector<std::string>& said);

// At the start of the full-screen program: finishes or rolls back a save
// that was cut off in the directories it writes in (the current one, for
// ASKWRITE.CFG and ASKWRITE.RCV, and the two configured ones, all held at
// once), and removes stale temporary files there. Returns what was done,
// for ShowRecoveredCommits.
std::vector<std::string> RecoverSaveDirectories(const Run& run);
