/*
 * Saves the questionnaire as a pair of files, a script and a definition, handed to CommitFiles as
 * one commit. The name and both paths are checked before that, and each failure explains itself on
 * a cleared screen and waits for a key before NotSaved is returned. The script is echoed through a
 * callback while the commit runs. Reports of recovered commits, whether from a save or from
 * RecoverSaveDirectories, are plain lists of texts that ShowRecoveredCommits can display.
 */
#include "editor/save_screen.h"

#include <string>
#include <string_view>
#include <vector>

#include "config/file_commit.h"
#include "config/file_location.h"
#include "config/visible_text.h"
#include "config/settings.h"
#include "questionnaire/run_state.h"
#include "questionnaire/definition_file.h"
#include "questionnaire/questionnaire.h"
#include "questionnaire/script_writer.h"
#include "screen/drawing.h"
#include "screen/text_screen.h"

namespace {

// A special key sends two bytes. The second is read here too, or the next screen would take it for
// a fresh key press.
void WaitForKey() {
  ReadKeyByte();
  if (KeyWaiting()) ReadKeyByte();
}

void ShowNameRefusal(std::string_view name) {
  SetWindow(1, 1, 80, 25);
  SetBackground(0);
  ClearWindow();
  SetForeground(12);
  WriteAtCursor("Cannot save - the output name \"" + VisibleControls(name) + "\" is not a plain file name.");
  WriteLineEnd();
  SetForeground(7);
  WriteAtCursor("Choose another name with Filename on the main menu, or rename it here.");
  WriteLineEnd();
  WriteAtCursor("Press any key to return to question-entry mode.");
  WaitForKey();
}

// Clears the screen, shows "Error writing to file - " with the path and the
// reason in light red, what is on disk now, and waits for a key.
void ShowWriteError(std::string_view message, std::string_view onDisk) {
  SetWindow(1, 1, 80, 25);
  SetBackground(0);
  ClearWindow();
  SetForeground(12);
  // The message holds paths from the configuration: their control bytes
  // are shown as glyphs, in their own cells.
  WriteGlyphsAtCursor("Error writing to file - " + std::string(message));
  WriteLineEnd();
  SetForeground(7);
  WriteAtCursor(std::string(onDisk) + " Press any key to return to question-entry mode.");
  WaitForKey();
}

// The count of files already replaced decides what the user is told. With the pair saved here, 0
// means the old pair stands, 2 means both are new though the commit still reported an error, and 1
// means one new file beside one old.
void ShowCommitFailure(const CommitResult& commit, std::size_t files) {
  if (commit.replaced == 0)
    ShowWriteError(commit.message, "Nothing was saved.");
  else if (commit.replaced == files)
    ShowWriteError(commit.message, "Both files were saved; save again to be sure they reach the disk.");
  else
    ShowWriteError(commit.message, "The two files no longer belong together.");
}

// The echo: each script line scrolls through the three rows of the window.
void EchoScript(const std::vector<std::string>& lines) {
  SetWindow(3, 6, 78, 18);
  FillWindow(176, 7);
  SetWindow(3, 9, 78, 14);
  FrameWindow(" Saving questionnaire... ", BoxDoubleHoriz, static_cast<std::uint8_t>(palette.valueFore + 128), 15);
  SetBackground(0);
  ClearWindow();
  SetWindow(4, 11, 77, 13);
  SetForeground(5);
  SetBackground(0);
  for (const std::string& line : lines) {
    WriteAtCursor(line);
    WriteLineEnd();
  }
}

}  // namespace

void ShowRecoveredCommits(const std::vector<std::string>& said) {
  // With nothing to tell, the screen is left alone and no key is awaited, so callers needn't test
  // the list first.
  if (said.empty()) return;
  SetWindow(1, 1, 80, 25);
  SetBackground(0);
  ClearWindow();
  SetForeground(14);
  for (const std::string& text : said) {
    WriteGlyphsAtCursor(text);
    WriteLineEnd();
  }
  SetForeground(7);
  WriteAtCursor("Press any key to go on.");
  WaitForKey();
}

std::vector<std::string> RecoverSaveDirectories() {
  // The settings file is named relative to the current directory, while the two save prefixes go
  // through ResolveDosPath. The X added to a prefix makes it the path of a file, even when the
  // prefix is empty. A prefix that doesn't resolve is left out, and the others are still handled.
  std::vector<std::string> hostPaths = {"ASKWRITE.CFG"};
  for (const std::string& prefix : {qaPath.Str(), svyPath.Str()})
    if (const HostPath host = ResolveDosPath(prefix + "X"); host.ok()) hostPaths.push_back(host.path);
  return RecoverCommits(hostPaths);
}

SaveOutcome SaveQuestionnaire() {
  std::vector<SavedFile> saved;
  return SaveQuestionnaireListing(saved);
}

// The list is replaced only when the save succeeds; after NotSaved it still holds what the caller
// passed in.
SaveOutcome SaveQuestionnaireListing(std::vector<SavedFile>& saved) {
  const std::string_view name = questionnaire.outputName.View();
  if (!IsPlainFileName(name)) {
    ShowNameRefusal(name);
    return SaveOutcome::NotSaved;
  }
  const std::string scriptPath = qaPath.Str() + std::string(name) + ".Q-A";
  const std::string definitionPath = svyPath.Str() + std::string(name) + ".SVY";
  // Both paths are resolved before CommitFiles is called, so a bad definition path can't leave a
  // new script behind and the message that nothing was saved holds.
  const HostPath scriptHost = ResolveDosPath(scriptPath);
  if (!scriptHost.ok()) {
    ShowWriteError(scriptPath + ": " + scriptHost.error, "Nothing was saved.");
    return SaveOutcome::NotSaved;
  }
  const HostPath definitionHost = ResolveDosPath(definitionPath);
  if (!definitionHost.ok()) {
    ShowWriteError(definitionPath + ": " + definitionHost.error, "Nothing was saved.");
    return SaveOutcome::NotSaved;
  }

  // Taken once and used for both the echoed lines and the script's bytes, so the two are built
  // from the same switches.
  const ScriptSwitches switches = CurrentScriptSwitches();
  const std::vector<std::string> lines = ScriptLines(questionnaire, switches);
  // The definition file first, as it holds the questionnaire itself; the
  // echo runs once both temporary files are complete, so Ctrl-Break during
  // it leaves the old pair and no temporary file.
  const std::vector<FileToWrite> files = {
      {definitionHost.path, BuildDefinitionRecord(questionnaire).Bytes(), definitionPath, definitionHost.root},
      {scriptHost.path, ScriptBytes(questionnaire, switches), scriptPath, scriptHost.root},
  };
  CommitOptions options;
  options.whenStaged = [&lines] { EchoScript(lines); };
  options.fault = runState.commitFault;
  const CommitResult commit = CommitFiles(files, options);
  // Shown before the result is tested, because earlier commits may have been recovered whether or
  // not this one succeeds.
  ShowRecoveredCommits(commit.recovered);
  if (!commit.ok()) {
    ShowCommitFailure(commit, files.size());
    return SaveOutcome::NotSaved;
  }
  saved.clear();
  for (const FileToWrite& file : files) saved.push_back({file.shownPath, file.hostPath});
  return SaveOutcome::Saved;
}
