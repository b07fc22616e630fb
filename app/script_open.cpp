#include "app/script_open.h"

#include "text/visible_text.h"
#include "screens/definition_load.h"
#include "screens/recovery_file.h"
#include "screens/main_screen.h"
#include "questionnaire/questionnaire.h"
#include "script/script_import.h"
#include "script/script_writer.h"
#include "textscreen/drawing.h"
#include "textscreen/text_screen.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

// The message row has room for a path of about 40 characters; a longer one
// is shown by its end, which names the file.
std::string ShownPath(const std::string& hostPath) {
  constexpr std::size_t kShownPath = 40;
  std::string shown = VisibleControls(hostPath);
  // A path of 50 characters becomes "..." and its last 37, 40 in all.
  if (shown.size() > kShownPath) shown = "..." + shown.substr(shown.size() - (kShownPath - 3));
  return shown;
}

// A framed box over the main screen's desktop, its top line from row 15,
// the lines broken at blanks so it fits the screen; a key closes it and
// the desktop is drawn again under it.
void ShowFramedNotice(Run& run, const std::vector<std::string>& said) {
  DosScreen& s = run.screen;
  constexpr std::size_t kInside = 74;  // columns 4 to 77, a blank beside each frame
  std::vector<std::string> lines;
  for (const std::string& text : said)
    for (std::string& line : WrapAtBlanks(text, kInside)) lines.push_back(std::move(line));
  lines.resize(std::min<std::size_t>(lines.size(), 7));  // the frame ends by row 23
  std::size_t width = 0;
  for (const std::string& line : lines) width = std::max(width, line.size());
  const int left = static_cast<int>(80 - (width + 4)) / 2 + 1;
  const int right = left + static_cast<int>(width) + 3;
  const int top = 15;
  const int bottom = top + static_cast<int>(lines.size()) + 1;
  HideCursor(s);
  SetWindow(s, left, top, right, bottom);
  SetForeground(s, 0);
  SetBackground(s, 7);
  FrameWindow(s, "", BoxSingle, 112, 112);
  ClearWindow(s);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The first line blinks, as the load box's message does.
    SetForeground(s, i == 0 ? 16 : 0);
    WriteGlyphsXY(s, 2, static_cast<int>(i) + 1, lines[i]);
  }
  ReadKeyByte(s);
  if (KeyWaiting(s)) ReadKeyByte(s);
  SetWindow(s, left, top, right, bottom);
  FillWindow(s, 176, 7);
}

}  // namespace

void OpenScriptAtStart(Run& run, const std::string& hostPath) {
  const ScriptSwitches configured = ScriptSwitchesOf(run.settings);
  const Result<ScriptImport> imported = ImportScriptFile(hostPath, configured, run.board);
  if (!imported) {
    MainScreen(run);
    ShowLoadError(run, ShownPath(hostPath), imported.error().text);
    SetWholeScreen(run.screen);
    return;
  }
  const ScriptImport& import = *imported;
  const std::uint8_t limit = run.questionnaire.questionLimit;
  run.questionnaire = import.questionnaire;
  run.questionnaire.questionLimit = limit;
  run.extension = import.extension;
  run.refusedSidecar.clear();
  NoteQuestionnaireKept(run);
  run.fromRecoveryFile = false;
  const std::string differences = SwitchDifferences(import, configured);
  // Save writes an opened script's own lines again, so slot 20 is left
  // out only of a script written from the questionnaire alone.
  const std::string slotTwenty = import.extension.source.present ? ""
                                                                 : SlotTwentyNote(import.questionnaire, configured);
  if (import.notKept.empty() && import.keptAsWritten.empty() && differences.empty() && slotTwenty.empty()) return;
  const std::size_t lost = import.notKept.size(), kept = import.keptAsWritten.size();
  std::vector<std::string> lines;
  if (lost > 0)
    lines.push_back(std::to_string(lost) + (lost == 1 ? " line" : " lines") + " of " + ShownPath(hostPath) +
                    " would be lost on Save");
  if (kept > 0)
    lines.push_back(std::to_string(kept) + (kept == 1 ? " line" : " lines") + " of " + ShownPath(hostPath) +
                    (kept == 1 ? " is" : " are") + " kept as written, locked");
  if (lost == 0 && kept == 0 && !differences.empty())
    lines.push_back(ShownPath(hostPath) + " was written with other switches");
  if (!differences.empty()) lines.push_back("Written with " + differences + "; ASKWRITE.CFG differs");
  if (!slotTwenty.empty())
    lines.push_back(char(std::toupper(static_cast<unsigned char>(slotTwenty[0]))) + slotTwenty.substr(1));
  MainScreen(run);
  ShowFramedNotice(run, lines);
  SetWholeScreen(run.screen);
}
