/*
 * Runs question-entry mode: a seven-item menu on row 1, plus its help window. EntryMenu loops over
 * three steps: it redraws the row, reads one key that moves the highlight or runs an item through
 * DoEntryItem, and passes the position to WrapSelection before the next pass uses it as an index.
 * The highlight lives in run.entryMenuPos, so it is still there when the mode is entered again.
 * Previous and Esc end the loop through DoEntryItem's result, while a successful save leaves the
 * program through ExitScreen.
 */
#include "app/entry_menu.h"

#include <array>
#include <string>
#include <vector>

#include "app/exit_screen.h"
#include "app/main_screen.h"
#include "config/settings.h"
#include "editor/extended_options.h"
#include "editor/filename_screen.h"
#include "editor/question_editor.h"
#include "editor/save_screen.h"
#include "editor/example_preview.h"
#include "questionnaire/questionnaire.h"
#include "screen/drawing.h"
#include "screen/menu_keys.h"
#include "screen/text_screen.h"


namespace {

// "askwrite: wrote C:\RA\SURVEY.Q-A (/srv/bbs/c/ra/SURVEY.Q-A)", a line per file.
std::string SavedFilesMessage(const std::vector<SavedFile>& saved) {
  std::string message;
  for (const SavedFile& file : saved) {
    // The newline goes in front of every line but the first, so the message never ends with one,
    // and an empty list gives an empty message.
    if (!message.empty()) message += '\n';
    message += "askwrite: wrote " + file.dosPath + " (" + file.hostPath + ")";
  }
  return message;
}

// One entry of the top row; column is the screen column, counted from 1, where its text starts.
// The gaps between columns have to fit the texts, since each item is drawn separately.
struct MenuItem {
  std::string_view text;
  int column;
};

// Item 1 is the output name; its text is set on every pass.
constexpr std::array<MenuItem, 7> kEntryItems = {{{"", 2},
                                                  {"More", 19},
                                                  {"Output", 27},
                                                  {"Previous", 37},
                                                  {"Entry", 49},
                                                  {"Save", 58},
                                                  {"Help", 76}}};

// Parallel to kEntryItems: index 0 explains item 1, so both tables must keep the same order and
// length.
constexpr std::array<std::string_view, 7> kHelpTexts = {
    "Change filename for questionnaire",   "Headers and security change options",
    "Example of currently configured questionnaire", "Return to previous menu",
    "Enter question text for questionnaire", "Save current questionnaire and exit",
    "This help screen"};

// A name shorter than eight characters comes back whole. The result is a view into the caller's
// string and must not outlive it.
std::string_view FirstEight(std::string_view name) { return name.substr(0, 8); }

// Items count from 1 while the table counts from 0. Item 1 has an empty table entry, so its text
// has to come from the questionnaire's current output name.
std::string_view ItemText(Run& run, int item) {
  return item == 1 ? FirstEight(run.questionnaire.outputName.View()) : kEntryItems[item - 1].text;
}

// Enter on an item. Returns true when the item leaves question-entry mode.
bool DoEntryItem(Run& run, int item) {
  DosScreen& s = run.screen;
  switch (item) {
    case 1:
      EditOutputName(run, 2, 1);
      // Blanks the eight name cells, columns 2 to 9, because the next pass draws only as many
      // characters as the new name has. Without it, changing SURVEY12 to ABC would leave ABCVEY12
      // on the row.
      SetBackground(s, 0);
      GotoCell(s, 2, 1);
      WriteAtCursor(s, "        ");
      break;
    case 2:
      ExtendedOptions(run);
      break;
    case 3:
      ExamplePreview(run);
      break;
    case 4:
      return true;
    case 5:
      QuestionEditor(run);
      break;
    case 6: {
      // A save ends the program, and below the closing lines the sysop
      // reads what was written where. When nothing was saved the screen
      // shows why; repaint the desktop, and the loop redraws row 1.
      std::vector<SavedFile> saved;
      // ExitScreen does not return, so the repaint below runs only when nothing was saved.
      if (SaveQuestionnaireListing(run, saved) == SaveOutcome::Saved) ExitScreen(run, SavedFilesMessage(saved));
      MainScreen(run);
      // The window stops at row 24, which keeps the status line on row 25 out of it.
      SetWindow(s, 1, 1, 80, 24);
      break;
    }
    case 7:
      EntryHelp(run, run.questionnaire.outputName.View());
      break;
  }
  return false;
}

}  // namespace

void EntryMenu(Run& run) {
  DosScreen& s = run.screen;
  bool leave = false;
  SetForeground(s, 15);
  SetBackground(s, 0);
  GotoCell(s, 1, 1);
  ClearToLineEnd(s);
  while (!leave) {
    // Worked out again on every pass, so a change to askBeforeSaving made while an item was open
    // counts from the next pass.
    run.questionnaire.questionLimit = QuestionLimitFor(run.settings.askBeforeSaving != 0);
    HideCursor(s);
    SetForeground(s, 11);
    SetBackground(s, 0);
    WriteXY(s, 1, 1, "\xAF");
    // The name takes columns 2 to 9, the fixed .Q-A columns 10 to 13 and the closing mark column
    // 14. Both colours are the same here because the first letter of a file name is no hotkey.
    DrawMenuItem(s, 2, 1, ItemText(run, 1), run.palette.hotkeyFore, run.palette.hotkeyFore, 0);
    SetForeground(s, 15);
    WriteXY(s, 10, 1, ".Q-A");
    SetForeground(s, 11);
    WriteXY(s, 14, 1, "\xAE");
    for (int item = 2; item <= 7; ++item)
      DrawMenuItem(s, kEntryItems[item - 1].column, 1, ItemText(run, item), run.palette.hotkeyFore, run.palette.itemFore, 0);
    // Painted over the plain items, so the row must be drawn first: that pass also removes the
    // highlight from the item selected before. The position has to be 1 to 7 here.
    DrawMenuItem(s, kEntryItems[run.entryMenuPos - 1].column, 1, ItemText(run, run.entryMenuPos), run.palette.selectFore,
                 run.palette.selectFore, run.palette.selectBack);

    const std::uint8_t k = ReadKeyByte(s);
    // A zero byte announces an extended key, whose code is the next byte; the else branch reads
    // it. Letter keys only move the highlight, and Enter is needed to run the item.
    if (k != 0) {
      switch (UpperCaseKey(k)) {
        case Key::Tab: ++run.entryMenuPos; break;
        case Key::Enter: leave = DoEntryItem(run, run.entryMenuPos); break;
        case 'M': run.entryMenuPos = 2; break;
        case 'O': run.entryMenuPos = 3; break;
        case 'P': run.entryMenuPos = 4; break;
        case 'E': run.entryMenuPos = 5; break;
        case 'S': run.entryMenuPos = 6; break;
        case 'H': run.entryMenuPos = 7; break;
        // Runs Previous without moving the highlight, so the next visit starts on the item that
        // was selected when Esc was pressed.
        case Key::Esc: leave = DoEntryItem(run, 4); break;
        default: Beep(s);
      }
    } else {
      switch (ReadKeyByte(s)) {
        case Key::Left:
        case Key::ShiftTab: --run.entryMenuPos; break;
        case Key::Right: ++run.entryMenuPos; break;
        case Key::Home: run.entryMenuPos = 1; break;
        case Key::End: run.entryMenuPos = 7; break;
        default: Beep(s);
      }
    }
    // Tab and the arrows step without a check, so the position can be 0 or 8 at this point, and
    // the next pass would index outside the table.
    WrapSelection(run.entryMenuPos, 7);
  }
  // Empties the row for the caller, whose own menu items would not cover all of this one's text.
  SetForeground(s, 15);
  SetBackground(s, 0);
  GotoCell(s, 1, 1);
  ClearToLineEnd(s);
}

void EntryHelp(Run& run, std::string_view outputName) {
  DosScreen& s = run.screen;
  // A text attribute holds the background in the high four bits and the foreground in the low
  // four: with windowBack 1 this is 1 * 16 + 15 = 31, white on blue.
  const std::uint8_t frameAttr = static_cast<std::uint8_t>(run.palette.windowBack * 16 + 15);
  SetWindow(s, 3, 4, 78, 19);
  FrameWindow(s, "", BoxDoubleHoriz, frameAttr, frameAttr);
  SetForeground(s, 15);
  SetBackground(s, run.palette.windowBack);
  ClearWindow(s);
  SetForeground(s, run.palette.itemFore);
  CenterLine(s, 1, "Question-Entry Mode");
  SetForeground(s, run.palette.hotkeyFore);
  CenterLine(s, 2, "* Help Screen *");
  CenterLine(s, 14, "[ESC]");
  SetForeground(s, 15);
  CenterLine(s, 4, "Use Arrows (    ) to select menu option, and press      .");
  SetForeground(s, run.palette.monochrome ? 7 : 13);
  // Fills the gaps left in the line above. With its 57 characters starting in column 10, the four
  // blanks in brackets are columns 22 to 25, and Enter fits columns 61 to 65 before the full stop.
  // Rewording that line means moving both.
  GotoCell(s, 22, 4);
  WriteAtCursor(s, "\x18\x19\x1A\x1B");
  WriteXY(s, 61, 4, "Enter");
  SetForeground(s, run.palette.monochrome ? 9 : 13);
  WriteGlyphsXY(s, 13, 6, FirstEight(outputName));
  // Item 2 lands on row 7 and item 7 on row 12, below the name on row 6; the dots and help texts
  // use the same seven rows.
  for (int item = 2; item <= 7; ++item) WriteXY(s, 13, 5 + item, kEntryItems[item - 1].text);
  SetForeground(s, 15);
  for (int i = 0; i < 7; ++i) WriteXY(s, 22, 6 + i, "\xFA");
  SetForeground(s, run.palette.valueFore);
  for (int i = 0; i < 7; ++i) WriteXY(s, 24, 6 + i, kHelpTexts[i]);
  GotoCell(s, 37, 14);
  BeepUntilEsc(s);
  SetForeground(s, 7);
  SetBackground(s, 0);
  // The corners must match those given to SetWindow at the top.
  CloseWindow(s, 3, 4, 78, 19);
}
