#include "screens/save_screen.h"

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_commit.h"
#include "files/file_location.h"
#include "text/visible_text.h"
#include "config/settings.h"
#include "screens/recovery_file.h"
#include "questionnaire/definition_file.h"
#include "questionnaire/questionnaire.h"
#include "questionnaire/sidecar_file.h"
#include "files/regular_file.h"
#include "script/script_source.h"
#include "script/script_writer.h"
#include "textscreen/drawing.h"
#include "textscreen/text_screen.h"

namespace {

// A message from the left edge of the full-screen window on, broken at
// blanks so no word runs across the right edge, ending with a line end.
void WriteWrapped(DosScreen& s, std::string_view text) {
  for (const std::string& line : WrapAtBlanks(text, 80)) {
    WriteGlyphsAtCursor(s, line);
    // A full row has already moved the cursor to the next one.
    if (line.size() < 80) WriteLineEnd(s);
  }
}

void WaitForKey(Run& run) {
  DosScreen& s = run.screen;
  ReadKeyByte(s);
  if (KeyWaiting(s)) ReadKeyByte(s);
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first {
  }, second{};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

void ShowNameRefusal(Run& run, std::string_view name) {
  DosScreen& s = run.screen;
  ClearWholeScreen(s);
  SetForeground(s, kErrorFore);
  WriteAtCursor(s, "Cannot save - the output name \"" + VisibleControls(name) + "\" is not a plain file name.");
  WriteLineEnd(s);
  SetForeground(s, kPlainFore);
  WriteAtCursor(s, "Choose another name with Filename on the main menu, or rename it here.");
  WriteLineEnd(s);
  WriteAtCursor(s, "Press any key to return to question-entry mode.");
  WaitForKey(run);
}

// Clears the screen, shows "Error writing to file - " with the path and the
// reason in light red, what is on disk now, and waits for a key.
void ShowWriteError(Run& run, std::string_view message, std::string_view onDisk) {
  DosScreen& s = run.screen;
  ClearWholeScreen(s);
  SetForeground(s, kErrorFore);
  // The message holds paths from the configuration: their control bytes
  // are shown as glyphs, in their own cells.
  WriteWrapped(s, "Error writing to file - " + std::string(message));
  SetForeground(s, kPlainFore);
  WriteWrapped(s, std::string(onDisk) + " Press any key to return to question-entry mode.");
  WaitForKey(run);
}

// What the board can't run as the sysop set it up; nothing is written.
void ShowRefusals(Run& run, const std::vector<std::string>& refusals) {
  DosScreen& s = run.screen;
  ClearWholeScreen(s);
  SetForeground(s, kErrorFore);
  WriteAtCursor(s, "Cannot save for " + std::string(DescriptionOf(run.board).name) +
                       " - it would run the questionnaire otherwise:");
  WriteLineEnd(s);
  for (const std::string& refusal : refusals) {
    WriteGlyphsAtCursor(s, "  " + refusal);
    WriteLineEnd(s);
  }
  SetForeground(s, kPlainFore);
  WriteAtCursor(s, "Nothing was saved. Press any key to return to question-entry mode.");
  WaitForKey(run);
}

void ShowCommitFailure(Run& run, const CommitResult& commit, std::size_t files) {
  if (commit.replaced == 0)
    ShowWriteError(run, commit.message, "Nothing was saved.");
  else if (commit.replaced == files && commit.step == CommitStep::Finish)
    ShowWriteError(run, commit.message, "Both files were saved.");
  else if (commit.replaced == files)
    ShowWriteError(run, commit.message, "Both files were saved; save again to be sure they reach the disk.");
  else
    ShowWriteError(run, commit.message, "The two files no longer belong together.");
}

// The echo: each script line scrolls through the three rows of the window,
// shown on the terminal as it goes, since the exit screen follows at once.
// A Ctrl-Break or an ending signal stops it; returns false then.
bool EchoScript(Run& run, const std::vector<std::string>& lines) {
  DosScreen& s = run.screen;
  SetWindow(s, 3, 6, 78, 18);
  FillWindow(s, kDesktopChar, kDesktopAttr);
  SetWindow(s, 3, 9, 78, 14);
  FrameWindow(s, " Saving questionnaire... ", BoxDoubleHoriz, static_cast<std::uint8_t>(run.palette.valueFore + 128),
              15);
  SetBackground(s, 0);
  ClearWindow(s);
  SetWindow(s, 4, 11, 77, 13);
  SetForeground(s, kEchoFore);
  SetBackground(s, 0);
  ShowScreen(s);
  for (const std::string& line : lines) {
    WriteAtCursor(s, line);
    // "^C" goes on after the line it cut.
    if (EndRequested(s)) return false;
    // Shown before its line end scrolls the window, so the last three
    // lines are seen together.
    ShowScreen(s);
    WriteLineEnd(s);
  }
  // The last line end, on the window's last row, scrolls it too.
  ShowScreen(s);
  return true;
}

}  // namespace

void ShowRecoveredCommits(Run& run, const std::vector<std::string>& said) {
  if (said.empty()) return;
  DosScreen& s = run.screen;
  ClearWholeScreen(s);
  SetForeground(s, kNoticeFore);
  for (const std::string& text : said) WriteWrapped(s, text);
  SetForeground(s, kPlainFore);
  WriteAtCursor(s, "Press any key to go on.");
  WaitForKey(run);
}

std::vector<std::string> RecoverSaveDirectories(const Run& run) {
  std::vector<CommitPlace> places = {{"ASKWRITE.CFG"}};
  for (const std::string& prefix : {run.settings.svyPath.Str(), run.settings.qaPath.Str()})
    if (const Result<HostPath> host = ResolveDosPath(prefix + "X"))
      places.push_back({host->path, host->root, prefix + "X"});
  return RecoverPlaces(places);
}

SaveOutcome SaveQuestionnaire(Run& run) {
  std::vector<SavedFile> saved;
  return SaveQuestionnaireListing(run, saved);
}

SaveOutcome SaveQuestionnaireListing(Run& run, std::vector<SavedFile>& saved) {
  const std::string_view name = run.questionnaire.outputName.View();
  if (!IsPlainFileName(name)) {
    ShowNameRefusal(run, name);
    return SaveOutcome::NotSaved;
  }
  const std::string scriptPath = run.settings.qaPath.Str() + std::string(name) + ".Q-A";
  const std::string definitionPath = run.settings.svyPath.Str() + std::string(name) + ".SVY";
  for (const std::string* path : {&scriptPath, &definitionPath})
    if (const std::string error = PrepareDefaultDriveC(*path); !error.empty()) {
      ShowWriteError(run, *path + ": " + error, "Nothing was saved.");
      return SaveOutcome::NotSaved;
    }
  const Result<HostPath> scriptHost = ResolveDosPath(scriptPath);
  if (!scriptHost) {
    ShowWriteError(run, scriptPath + ": " + scriptHost.error().text, "Nothing was saved.");
    return SaveOutcome::NotSaved;
  }
  const Result<HostPath> definitionHost = ResolveDosPath(definitionPath);
  if (!definitionHost) {
    ShowWriteError(run, definitionPath + ": " + definitionHost.error().text, "Nothing was saved.");
    return SaveOutcome::NotSaved;
  }

  const ScriptSwitches switches = ScriptSwitchesOf(run.settings);
  if (const std::vector<std::string> refusals = ScriptRefusals(run.questionnaire, run.extension, switches, run.board);
      !refusals.empty()) {
    ShowRefusals(run, refusals);
    return SaveOutcome::NotSaved;
  }
  // An opened script's lines are written as they are, each field the sysop
  // changed written again in its place; the sidecar keeps them as written.
  QuestionnaireExtension extension = run.extension;
  std::optional<WrittenSource> written;
  if (extension.source.present) {
    written = WriteSource(run.questionnaire, extension, run.board);
    extension.source = written->source;
  }
  const std::vector<std::string> lines = written ? written->lines
                                                 : ScriptLines(run.questionnaire, run.extension, switches, run.board);
  // The definition file first, as it holds the questionnaire itself; the
  // echo runs once every temporary file is complete, so Ctrl-Break during
  // it leaves the old files and no temporary file.
  const DefinitionRecord record = BuildDefinitionRecordWith(run.questionnaire, extension);
  std::vector<FileToWrite> files = {{definitionHost->path, record.Bytes(), definitionPath, definitionHost->root}};
  // The sidecar goes with the pair in the same commit: when the
  // questionnaire uses what it holds, and over an old one, which would
  // otherwise describe another questionnaire.
  const std::string sidecarPath = run.settings.svyPath.Str() + std::string(name) + ".SVX";
  const Result<HostPath> sidecarHost = ResolveDosPath(sidecarPath);
  const bool keepRefused = run.extension.Empty() && !run.refusedSidecar.empty() && sidecarHost &&
                           SameFile(run.refusedSidecar, sidecarHost->path);
  if (sidecarHost && !keepRefused && (!run.extension.Empty() || SidecarExists(sidecarHost->path)))
    files.push_back({sidecarHost->path, SidecarBytes(extension, record), sidecarPath, sidecarHost->root});
  files.push_back({scriptHost->path, written ? written->bytes : ScriptBytes(lines), scriptPath, scriptHost->root});
  // An end that comes during the echo stops the commit before any target
  // is replaced, and ends the run only once the commit has let go of its
  // files, so the end can still keep the questionnaire in ASKWRITE.RCV.
  CommitOptions options;
  options.whenStaged = [&run, &lines] { return EchoScript(run, lines); };
  options.fault = run.commitFault;
  run.screen.endsHeld = true;
  const CommitResult commit = CommitFiles(files, options);
  run.screen.endsHeld = false;
  if (commit.ok()) {
    run.extension.source = extension.source;
    NoteQuestionnaireSaved(run);
  }
  EndIfRequested(run.screen);
  ShowRecoveredCommits(run, commit.recovered);
  if (!commit.ok()) {
    ShowCommitFailure(run, commit, files.size());
    return SaveOutcome::NotSaved;
  }
  saved.clear();
  for (const FileToWrite& file : files) saved.push_back({file.shownPath, file.hostPath});
  return SaveOutcome::Saved;
}
