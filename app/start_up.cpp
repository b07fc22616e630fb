#include "app/start_up.h"

#include "app/main_menu.h"
#include "app/notices.h"
#include "app/load_config.h"
#include "config/file_commit.h"
#include "editor/config_screen.h"
#include "config/settings.h"
#include "editor/definition_load.h"
#include "editor/save_screen.h"
#include "questionnaire/definition_file.h"
#include "questionnaire/questionnaire.h"
#include "questionnaire/run_state.h"
#include "terminal/console.h"
#include "screen/drawing.h"
#include "screen/text_screen.h"

void ResetProgramState() {
  // Every way out that skips main removes what a Save under way has
  // written so far.
  SetEndCleanup(RemoveLiveTemporaries);
  InitTextScreen();
  ResetRunState();
  // The palette holds the colour scheme until the configuration chooses.
  palette = Palette{};
}

void RunAskwrite() {
  ResetProgramState();
  HideCursor();
  StartUp();
  MainMenu();
}

void RunAskwriteLoading(const std::string& hostPath) {
  ResetProgramState();
  HideCursor();
  StartUp();
  LoadAtStart(hostPath);
  MainMenu();
}

void LoadAtStart(const std::string& hostPath) {
  ShowRecoveredCommits(RecoverCommits({hostPath}));
  DefinitionRecord record;
  std::string reason;
  if (ReadDefinitionRecord(hostPath, record, reason)) {
    const std::uint8_t limit = questionnaire.questionLimit;
    questionnaire = QuestionnaireFromRecord(record);
    questionnaire.questionLimit = limit;
    return;
  }
  MainScreen();
  // The message row has room for a path of about 40 characters; a longer
  // one is shown by its end, which names the file.
  constexpr std::size_t kShownPath = 40;
  std::string shown = hostPath;
  if (shown.size() > kShownPath) shown = "..." + shown.substr(shown.size() - (kShownPath - 3));
  ShowLoadError(shown, reason);
  SetWindow(1, 1, 80, 25);
}

void StartUp() {
  SetWindow(1, 1, 80, 25);
  SetBackground(0);
  ClearWindow();
  LoadConfig();
  ShowRecoveredCommits(RecoverSaveDirectories());
  TitleScreen();
  SetWindow(1, 1, 80, 25);
  SetBackground(0);
  ClearWindow();
  if (configCreated) {
    ConfigMissingBox();
    ConfigScreen(32);
  }
}

void TitleScreen() {
  SetWindow(10, 5, 70, 17);
  SetBackground(0);
  FrameWindow("", BoxDouble, 95, 95);
  ClearWindow();
  SetForeground(11);
  CenterLine(2, "A s k w r i t e   2 . 0");
  SetForeground(15);
  CenterLine(4, "Questionnaire Generator for");
  CenterLine(5, "RemoteAccess/QuickBBS");
  SetForeground(palette.valueFore);
  CenterLine(7, kCopyrightNotice);
  CenterLine(8, kCreditLine);
  SetWindow(1, 1, 79, 25);
  SetForeground(7);
  SetBackground(0);
  CenterLine(19, "\xFE press any key to continue \xFE");
  ReadKeyByte();
  if (KeyWaiting()) ReadKeyByte();
  GotoCell(1, 19);
  ClearToLineEnd();
}
