#include "screens/entry_menu.h"

#include <array>
#include <string>
#include <vector>

#include "screens/exit_screen.h"
#include "screens/main_screen.h"
#include "config/settings.h"
#include "screens/board_name.h"
#include "screens/extended_options.h"
#include "screens/filename_screen.h"
#include "screens/question_editor.h"
#include "screens/save_screen.h"
#include "screens/example_preview.h"
#include "boards/board_model.h"
#include "questionnaire/questionnaire.h"
#include "script/script_writer.h"
#include "textscreen/drawing.h"
#include "textscreen/text_screen.h"
#include "textscreen/top_row_menu.h"

namespace {

// "askwrite: wrote C:\RA\SURVEY.Q-A (/srv/bbs/c/ra/SURVEY.Q-A)", a line per file.
std::string SavedFilesMessage(const std::vector<SavedFile>& saved) {
  std::string message;
  for (const SavedFile& file : saved) {
    if (!message.empty()) message += '\n';
    message += "askwrite: wrote " + file.dosPath + " (" + file.hostPath + ")";
  }
  return message;
}

// For a board that reads shorter answers than some question asks:
// "askwrite: for ProBoard, the answer lengths of questions 3 and 7 were
// written as 79, the longest it reads safely", on a line of its own.
std::string CutLengthsMessage(const Run& run) {
  // An opened script is written as it stands: nothing in it is cut.
  if (run.extension.source.present) return "";
  const std::vector<int> cut = CutAnswerLengths(run.questionnaire, run.extension, run.board);
  if (cut.empty()) return "";
  const BoardDescription& d = DescriptionOf(run.board);
  std::string slots;
  for (std::size_t i = 0; i < cut.size(); ++i)
    slots += (i == 0 ? "" : i + 1 == cut.size() ? " and " : ", ") + std::to_string(cut[i]);
  return "\naskwrite: for " + std::string(d.name) + ", the answer length" +
         (cut.size() == 1 ? " of question " : "s of questions ") + slots + (cut.size() == 1 ? " was" : " were") +
         " written as " + std::to_string(d.longestAsk) + ", the longest it reads safely";
}

// "askwrite: C:\RA\SURVEY.Q-A: question 20 is left out of the script: ...",
// on a line of its own, when the caller is asked before saving and slot
// 20 holds a question.
std::string SlotTwentyMessage(const Run& run, const std::vector<SavedFile>& saved) {
  if (run.extension.source.present) return "";
  const std::string note = SlotTwentyNote(run.questionnaire, ScriptSwitchesOf(run.settings));
  if (note.empty() || saved.size() < 2) return "";
  return "\naskwrite: " + saved[1].dosPath + ": " + note;
}

enum class EntryItem { OutputName = 1, More, Output, Previous, Entry, Save, Help };

// The output name's item has no hot key; its text is set on every pass.
constexpr std::array kEntryTable = std::to_array<TopRowEntry<EntryItem>>({
    {EntryItem::OutputName, {"", 2, 0, true}, "Change filename for questionnaire"},
    {EntryItem::More, {"More", 19, 'M'}, "Headers and security change options"},
    {EntryItem::Output, {"Output", 27, 'O'}, "Example of currently configured questionnaire"},
    {EntryItem::Previous, {"Previous", 37, 'P'}, "Return to previous menu"},
    {EntryItem::Entry, {"Entry", 49, 'E'}, "Enter question text for questionnaire"},
    {EntryItem::Save, {"Save", 58, 'S'}, "Save current questionnaire and exit"},
    {EntryItem::Help, {"Help", 76, 'H'}, "This help screen"},
});
static_assert(InItemOrder(kEntryTable));
constexpr auto kEntryItems = TopRowItems(kEntryTable);
constexpr auto kHelpTexts = TopRowHelpLines(kEntryTable);
constexpr std::size_t kOutputNameIndex = static_cast<std::size_t>(EntryItem::OutputName) - 1;

std::string_view FirstEight(std::string_view name) { return name.substr(0, 8); }

// Enter on an item. Returns true when the item leaves question-entry mode.
bool DoEntryItem(Run& run, EntryItem item) {
  DosScreen& s = run.screen;
  switch (item) {
    case EntryItem::OutputName:
      EditOutputName(run, 2, 1);
      SetBackground(s, 0);
      GotoCell(s, 2, 1);
      WriteAtCursor(s, "        ");
      break;
    case EntryItem::More:
      ExtendedOptions(run);
      break;
    case EntryItem::Output:
      ExamplePreview(run);
      break;
    case EntryItem::Previous:
      return true;
    case EntryItem::Entry:
      QuestionEditor(run);
      break;
    case EntryItem::Save: {
      // A save ends the program, and below the closing lines the sysop
      // reads what was written where. When nothing was saved the screen
      // shows why; repaint the desktop, and the loop redraws row 1.
      std::vector<SavedFile> saved;
      if (SaveQuestionnaireListing(run, saved) == SaveOutcome::Saved)
        ExitScreen(run, SavedFilesMessage(saved) + CutLengthsMessage(run) + SlotTwentyMessage(run, saved));
      MainScreen(run);
      SetWindow(s, 1, 1, 80, 24);
      break;
    }
    case EntryItem::Help:
      EntryHelp(run, run.questionnaire.outputName.View());
      break;
  }
  return false;
}

// Row 1 around the output name: "\xAF", then ".Q-A" and "\xAE" after its
// eight columns.
void DrawOutputNameFrame(DosScreen& s) {
  SetForeground(s, kAccentFore);
  SetBackground(s, 0);
  WriteXY(s, 1, 1, "\xAF");
  SetForeground(s, kWindowFore);
  WriteXY(s, 10, 1, ".Q-A");
  SetForeground(s, kAccentFore);
  WriteXY(s, 14, 1, "\xAE");
}

void ClearTopRow(DosScreen& s) {
  SetForeground(s, kWindowFore);
  SetBackground(s, 0);
  GotoCell(s, 1, 1);
  ClearToLineEnd(s);
}

}  // namespace

void EntryMenu(Run& run) {
  DosScreen& s = run.screen;
  ClearTopRow(s);
  auto items = kEntryItems;
  // Esc goes back to the previous menu at once.
  const TopRowMenu menu{items, static_cast<int>(EntryItem::Previous), false};
  auto beforeDraw = [&run, &items] {
    ShowBoardName(run);
    run.questionnaire.questionLimit = QuestionLimitFor(run.settings.askBeforeSaving != 0);
    items[kOutputNameIndex].text = FirstEight(run.questionnaire.outputName.View());
    DrawOutputNameFrame(run.screen);
  };
  RunTopRowMenu(s, run.palette, menu, run.entryMenuPos, beforeDraw,
                [&run](int item) { return DoEntryItem(run, static_cast<EntryItem>(item)); });
  HideBoardName(run);
  ClearTopRow(s);
}

void EntryHelp(Run& run, std::string_view outputName) {
  auto items = kEntryItems;
  items[kOutputNameIndex].text = FirstEight(outputName);
  TopRowHelp(run.screen, run.palette, {"Question-Entry Mode", items, kHelpTexts, 13, run.palette.windowBack});
}
