#include "editor/definition_load.h"

#include <string>

#include "config/file_commit.h"
#include "config/file_location.h"
#include "config/settings.h"
#include "questionnaire/definition_file.h"
#include "questionnaire/questionnaire.h"
#include "editor/save_screen.h"
#include "screen/drawing.h"
#include "screen/text_screen.h"

void LoadDefinition(std::string_view name) {
  const std::string dosPath = svyPath.Str() + std::string(name) + ".SVY";
  const HostPath host = ResolveDosPath(dosPath);
  if (!host.ok()) {
    ShowLoadError(dosPath, host.error);
    return;
  }
  ShowRecoveredCommits(RecoverCommits({host.path}));
  DefinitionRecord record;
  std::string reason;
  if (!ReadDefinitionRecord(host.path, record, reason)) {
    ShowLoadError(dosPath, reason);
    return;
  }
  const std::uint8_t limit = questionnaire.questionLimit;
  questionnaire = QuestionnaireFromRecord(record);
  questionnaire.questionLimit = limit;
}

void ShowLoadError(std::string_view dosPath, std::string_view reason) {
  HideCursor();
  SetWindow(1, 1, 80, 25);
  SetForeground(16);  // black, blinking
  SetBackground(7);
  // A long path wraps onto the next row; the reason goes below it.
  const std::string message = " File " + std::string(dosPath) + " missing or invalid file format! ";
  const int messageRows = static_cast<int>((message.size() + 79) / 80);
  const int reasonRow = 16 + messageRows;
  CenterLine(16, message);
  CenterLine(reasonRow, " " + std::string(reason) + " ");
  ReadKeyByte();
  if (KeyWaiting()) ReadKeyByte();
  SetWindow(1, 16, 80, reasonRow);
  FillWindow(176, 7);
  SetWindow(21, 9, 59, 13);
}
