#include "screens/definition_load.h"

#include <string>

#include "files/file_commit.h"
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
  const HostPath host = ResolveDosPath(dosPath);
  if (!host.ok()) {
    ShowLoadError(run, dosPath, host.error);
    return;
  }
  ShowRecoveredCommits(run, RecoverCommits({host.path}));
  DefinitionRecord record;
  std::string reason;
  if (!ReadDefinitionRecord(host.path, record, reason)) {
    ShowLoadError(run, dosPath, reason);
    return;
  }
  const std::uint8_t limit = run.questionnaire.questionLimit;
  run.questionnaire = QuestionnaireFromRecord(record);
  run.questionnaire.questionLimit = limit;
  const std::string sidecar = LoadSidecar(run, host.path, record);
  NoteQuestionnaireKept(run);
  run.fromRecoveryFile = false;
  ShowSidecarNotice(run, sidecar);
}

std::string LoadSidecar(Run& run, const std::string& definitionHostPath, const DefinitionRecord& record) {
  const SidecarLoad load = LoadSidecarBeside(definitionHostPath, record, QuestionnaireFromRecord(record), run.extension);
  run.refusedSidecar = load.message.empty() ? "" : SidecarPathFor(definitionHostPath);
  return load.message;
}

void ShowSidecarNotice(Run& run, const std::string& message) {
  if (message.empty()) return;
  ShowLoadNotice(run, " " + VisibleControls(message) + " ",
                 " The rest loaded, without the questions' kinds, conditions and steps ");
}

void ShowLoadError(Run& run, std::string_view dosPath, std::string_view reason) {
  ShowLoadNotice(run, " File " + std::string(dosPath) + " missing or invalid file format! ",
                 " " + std::string(reason) + " ");
}

void ShowLoadNotice(Run& run, std::string_view message, std::string_view reason) {
  DosScreen& s = run.screen;
  HideCursor(s);
  SetWindow(s, 1, 1, 80, 25);
  SetForeground(s, 16);  // black, blinking
  SetBackground(s, 7);
  // A long message wraps onto the next row; the reason goes below it.
  const int messageRows = static_cast<int>((message.size() + 79) / 80);
  const int reasonRow = 16 + messageRows;
  CenterLine(s, 16, message);
  if (!reason.empty()) CenterLine(s, reasonRow, reason);
  ReadKeyByte(s);
  if (KeyWaiting(s)) ReadKeyByte(s);
  SetWindow(s, 1, 16, 80, reasonRow);
  FillWindow(s, 176, 7);
  SetWindow(s, 21, 9, 59, 13);
}
