/*
 * Takes a run from a blank screen to the main menu. Both entry points first hook the keeping of
 * unsaved work to the program's end, then call StartUp for the configuration, recovered saves and
 * title; the loading one opens the named file before the menu. All of it works on the one Run.
 */
#include "app/start_up.h"

#include "screens/main_menu.h"
#include "screens/main_screen.h"
#include "screens/notices.h"
#include "app/script_open.h"
#include "app/load_config.h"
#include "screens/config_screen.h"
#include "config/settings.h"
#include "screens/definition_load.h"
#include "screens/recovery_file.h"
#include "screens/save_screen.h"
#include "questionnaire/definition_file.h"
#include "questionnaire/questionnaire.h"
#include "script/script_import.h"
#include "textscreen/drawing.h"
#include "textscreen/text_screen.h"

namespace {

// Every way out but a Save keeps a changed questionnaire in ASKWRITE.RCV,
// from the end's own ordinary code.
void KeepUnsavedAtEnd(Run& run) {
  // The hook holds the run by reference and ignores the kind of end, so the Run must stay in place
  // as long as its screen can call it.
  run.screen.beforeEnd = [&run](EndKind) { return KeepUnsavedQuestionnaire(run); };
}

}  // namespace

void RunAskwrite(Run& run) {
  KeepUnsavedAtEnd(run);
  HideCursor(run.screen);
  StartUp(run);
  MainMenu(run);
}

void RunAskwriteLoading(Run& run, const std::string& hostPath) {
  KeepUnsavedAtEnd(run);
  HideCursor(run.screen);
  StartUp(run);
  // Only after StartUp: opening a script compares its switches with the settings the configuration
  // gives.
  LoadAtStart(run, hostPath);
  MainMenu(run);
}

void LoadAtStart(Run& run, const std::string& hostPath) {
  if (IsScriptFileName(hostPath)) return OpenScriptAtStart(run, hostPath);
  DosScreen& s = run.screen;
  const Result<DefinitionRecord> record = ReadDefinitionRecord(hostPath);
  if (record) {
    // The assignment below replaces the whole questionnaire, so the run's own limit is set aside
    // and put back.
    const std::uint8_t limit = run.questionnaire.questionLimit;
    run.questionnaire = QuestionnaireFromRecord(*record);
    run.questionnaire.questionLimit = limit;
    if (const std::string sidecar = LoadSidecar(run, hostPath, *record); !sidecar.empty()) {
      MainScreen(run);  // the notice stands over the main screen
      ShowSidecarNotice(run, sidecar);
      SetWholeScreen(s);
    }
    NoteQuestionnaireKept(run);
    run.fromRecoveryFile = IsRecoveryFile(hostPath);
    return;
  }
  MainScreen(run);
  // The message row has room for a path of about 40 characters; a longer
  // one is shown by its end, which names the file.
  constexpr std::size_t kShownPath = 40;
  // A path of 45 characters loses its first 8: the dots and the last 37 make 40.
  std::string shown = hostPath;
  if (shown.size() > kShownPath) shown = "..." + shown.substr(shown.size() - (kShownPath - 3));
  ShowLoadError(run, shown, record.error().text);
  SetWholeScreen(s);
}

void StartUp(Run& run) {
  DosScreen& s = run.screen;
  ClearWholeScreen(s);
  bool firstStart = false;
  const bool configCreated = LoadConfig(run, &firstStart);
  ShowRecoveredCommits(run, RecoverSaveDirectories(run));
  TitleScreen(run);
  ClearWholeScreen(s);
  if (configCreated) {
    ConfigMissingBox(run);
    FirstStartNote(run, firstStart);
    ConfigScreen(run, 32);
  }
}

void TitleScreen(Run& run) {
  DosScreen& s = run.screen;
  SetWindow(s, 10, 5, 70, 17);
  SetBackground(s, 0);
  FrameWindow(s, "", BoxDouble, 95, 95);
  ClearWindow(s);
  SetForeground(s, kAccentFore);
  CenterLine(s, 2, "A s k w r i t e   2 . 0");
  SetForeground(s, kWindowFore);
  CenterLine(s, 4, "Questionnaire Generator for");
  CenterLine(s, 5, "RemoteAccess/QuickBBS");
  SetForeground(s, run.palette.valueFore);
  CenterLine(s, 7, kCopyrightNotice);
  CenterLine(s, 8, kCreditLine);
  // Row 19 now counts from the top of the screen, below the box's last row, 17; wiping the prompt
  // later relies on this same window.
  SetWindow(s, 1, 1, 79, 25);
  SetForeground(s, kPlainFore);
  SetBackground(s, 0);
  CenterLine(s, 19, "\xFE press any key to continue \xFE");
  ReadKeyByte(s);
  // A special key comes as two bytes; the second, left waiting, would reach the main menu as a
  // key.
  if (KeyWaiting(s)) ReadKeyByte(s);
  GotoCell(s, 1, 19);
  ClearToLineEnd(s);
}
