#include "app/script_open.h"

#include "text/visible_text.h"
#include "screens/definition_load.h"
#include "screens/recovery_file.h"
#include "screens/main_screen.h"
#include "questionnaire/questionnaire.h"
#include "script/script_import.h"
#include "script/script_writer.h"
#include "textscreen/text_screen.h"

namespace {

// The message row has room for a path of about 40 characters; a longer one
// is shown by its end, which names the file.
std::string ShownPath(const std::string& hostPath) {
  constexpr std::size_t kShownPath = 40;
  std::string shown = VisibleControls(hostPath);
  if (shown.size() > kShownPath) shown = "..." + shown.substr(shown.size() - (kShownPath - 3));
  return shown;
}

}  // namespace

void OpenScriptAtStart(Run& run, const std::string& hostPath) {
  const ScriptSwitches configured = ScriptSwitchesOf(run.settings);
  ScriptImport import;
  std::string reason;
  if (!ImportScriptFile(hostPath, configured, run.board, import, reason)) {
    MainScreen(run);
    ShowLoadError(run, ShownPath(hostPath), reason);
    SetWindow(run.screen, 1, 1, 80, 25);
    return;
  }
  const std::uint8_t limit = run.questionnaire.questionLimit;
  run.questionnaire = import.questionnaire;
  run.questionnaire.questionLimit = limit;
  run.extension = import.extension;
  run.refusedSidecar.clear();
  NoteQuestionnaireKept(run);
  run.fromRecoveryFile = false;
  const std::string differences = SwitchDifferences(import, configured);
  if (import.notKept.empty() && differences.empty()) return;
  const std::size_t lost = import.notKept.size();
  const std::string first =
      lost > 0 ? " " + std::to_string(lost) + (lost == 1 ? " line" : " lines") + " of " + ShownPath(hostPath) +
                     " would be lost on Save "
               : " " + ShownPath(hostPath) + " was written with other switches ";
  const std::string second =
      differences.empty() ? "" : " Written with " + differences + "; ASKWRITE.CFG differs ";
  MainScreen(run);
  ShowLoadNotice(run, first, second);
  SetWindow(run.screen, 1, 1, 80, 25);
}
