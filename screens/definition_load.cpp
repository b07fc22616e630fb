/*
 * Turns a definition file into the run's questionnaire and reports what went wrong on the way. The
 * path is resolved and the record read before the run is touched, so a failure in either step
 * leaves the earlier questionnaire standing. A sidecar problem is milder: its message travels back
 * as a string and is shown once the load is complete. Both kinds of message end in ShowLoadNotice.
 */
#include "screens/definition_load.h"

#include <string>

#include "files/file_location.h"
#include "text/visible_text.h"
#include "config/settings.h"
#include "screens/recovery_file.h"
#include "questionnaire/definition_file.h"
#include "questionnaire/questionnaire.h"
#include "questionnaire/sidecar_file.h"
#include "screens/save_screen.h"
#include "textscreen/drawing.h"
#include "textscreen/text_screen.h"

void LoadDefinition(Run& run, std::string_view name) {
  const std::string dosPath = run.settings.svyPath.Str() + std::string(name) + ".SVY";
  const Result<HostPath> host = ResolveDosPath(dosPath);
  if (!host) {
    ShowLoadError(run, dosPath, host.error().text);
    return;
  }
  const Result<DefinitionRecord> record = ReadDefinitionRecord(host->path);
  if (!record) {
    ShowLoadError(run, dosPath, record.error().text);
    return;
  }
  // The assignment below replaces the whole questionnaire, so the limit is carried across it.
  const std::uint8_t limit = run.questionnaire.questionLimit;
  run.questionnaire = QuestionnaireFromRecord(*record);
  run.questionnaire.questionLimit = limit;
  const std::string sidecar = LoadSidecar(run, host->path, *record);
  NoteQuestionnaireKept(run);
  run.fromRecoveryFile = false;
  ShowSidecarNotice(run, sidecar);
}

std::string LoadSidecar(Run& run, const std::string& definitionHostPath, const DefinitionRecord& record) {
  SidecarLoad load = LoadSidecarBeside(definitionHostPath, record, QuestionnaireFromRecord(record));
  run.extension = std::move(load.extension);
  // Assigned on every load, so a path refused earlier does not outlive a sidecar that loads
  // without a message.
  run.refusedSidecar = load.message.empty() ? "" : SidecarPathFor(definitionHostPath);
  return load.message;
}

void ShowSidecarNotice(Run& run, const std::string& message) {
  if (message.empty()) return;
  std::string shown = " ";
  shown += VisibleControls(message);
  shown += ' ';
  ShowLoadNotice(run, shown, " The rest loaded, without the questions' kinds, conditions and steps ");
}

void ShowLoadError(Run& run, std::string_view dosPath, std::string_view reason) {
  ShowLoadNotice(run, " File " + std::string(dosPath) + " missing or invalid file format! ",
                 std::string(" ").append(reason).append(" "));
}

void ShowLoadNotice(Run& run, std::string_view message, std::string_view reason) {
  DosScreen& s = run.screen;
  HideCursor(s);
  SetWholeScreen(s);
  SetForeground(s, kAlertFore);
  SetBackground(s, 7);
  // A long message wraps onto the next row; the reason goes below it.
  const int messageRows = static_cast<int>((message.size() + 79) / 80);
  // Rounds up to whole 80-column rows: 80 characters take one row and put the reason on row 17, 81
  // take two and put it on row 18.
  const int reasonRow = 16 + messageRows;
  CenterLine(s, 16, message);
  if (!reason.empty()) CenterLine(s, reasonRow, reason);
  ReadKeyByte(s);
  // An extended key sends a second byte, which would otherwise be read as the next key.
  if (KeyWaiting(s)) ReadKeyByte(s);
  SetWindow(s, 1, 16, 80, reasonRow);
  FillWindow(s, kDesktopChar, kDesktopAttr);
  SetWindow(s, 21, 9, 59, 13);
}
