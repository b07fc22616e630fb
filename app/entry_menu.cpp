#include "app/entry_menu.h"

#include <array>

#include "app/exit_screen.h"
#include "app/main_menu.h"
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

std::uint8_t entryMenuPos = 1;

namespace {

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

constexpr std::array<std::string_view, 7> kHelpTexts = {
    "Change filename for questionnaire",   "Headers and security change options",
    "Example of currently configured questionnaire", "Return to previous menu",
    "Enter question text for questionnaire", "Save current questionnaire and exit",
    "This help screen"};


std::string_view FirstEight(std::string_view name) { return name.substr(0, 8); }

std::string_view ItemText(int item) {
  return item == 1 ? FirstEight(questionnaire.outputName.View()) : kEntryItems[item - 1].text;
}

// Enter on an item. Returns true when the item leaves question-entry mode.
bool DoEntryItem(int item) {
  switch (item) {
    case 1:
      EditOutputName(2, 1);
      SetBackground(0);
      GotoCell(2, 1);
      WriteAtCursor("        ");
      break;
    case 2:
      ExtendedOptions();
      break;
    case 3:
      ExamplePreview();
      break;
    case 4:
      return true;
    case 5:
      QuestionEditor();
      break;
    case 6:
      // A save ends the program. When nothing was saved the screen shows
      // why; repaint the desktop, and the loop redraws row 1.
      if (SaveQuestionnaire() == SaveOutcome::Saved) ExitScreen();
      MainScreen();
      SetWindow(1, 1, 80, 24);
      break;
    case 7:
      EntryHelp(questionnaire.outputName.View());
      break;
  }
  return false;
}

}  // namespace

void EntryMenu() {
  bool leave = false;
  SetForeground(15);
  SetBackground(0);
  GotoCell(1, 1);
  ClearToLineEnd();
  while (!leave) {
    questionnaire.questionLimit = askBeforeSaving != 0 ? 19 : 20;
    HideCursor();
    SetForeground(11);
    SetBackground(0);
    WriteXY(1, 1, "\xAF");
    DrawMenuItem(2, 1, ItemText(1), palette.hotkeyFore, palette.hotkeyFore, 0);
    SetForeground(15);
    WriteXY(10, 1, ".Q-A");
    SetForeground(11);
    WriteXY(14, 1, "\xAE");
    for (int item = 2; item <= 7; ++item)
      DrawMenuItem(kEntryItems[item - 1].column, 1, ItemText(item), palette.hotkeyFore, palette.itemFore, 0);
    DrawMenuItem(kEntryItems[entryMenuPos - 1].column, 1, ItemText(entryMenuPos), palette.selectFore,
                 palette.selectFore, palette.selectBack);

    const std::uint8_t k = ReadKeyByte();
    if (k != 0) {
      switch (UpperCaseKey(k)) {
        case Key::Tab: ++entryMenuPos; break;
        case Key::Enter: leave = DoEntryItem(entryMenuPos); break;
        case 'M': entryMenuPos = 2; break;
        case 'O': entryMenuPos = 3; break;
        case 'P': entryMenuPos = 4; break;
        case 'E': entryMenuPos = 5; break;
        case 'S': entryMenuPos = 6; break;
        case 'H': entryMenuPos = 7; break;
        case Key::Esc: leave = DoEntryItem(4); break;
        default: Beep();
      }
    } else {
      switch (ReadKeyByte()) {
        case Key::Left:
        case Key::ShiftTab: --entryMenuPos; break;
        case Key::Right: ++entryMenuPos; break;
        case Key::Home: entryMenuPos = 1; break;
        case Key::End: entryMenuPos = 7; break;
        default: Beep();
      }
    }
    WrapSelection(entryMenuPos, 7);
  }
  SetForeground(15);
  SetBackground(0);
  GotoCell(1, 1);
  ClearToLineEnd();
}

void EntryHelp(std::string_view outputName) {
  const std::uint8_t frameAttr = static_cast<std::uint8_t>(palette.windowBack * 16 + 15);
  SetWindow(3, 4, 78, 19);
  FrameWindow("", BoxDoubleHoriz, frameAttr, frameAttr);
  SetForeground(15);
  SetBackground(palette.windowBack);
  ClearWindow();
  SetForeground(palette.itemFore);
  CenterLine(1, "Question-Entry Mode");
  SetForeground(palette.hotkeyFore);
  CenterLine(2, "* Help Screen *");
  CenterLine(14, "[ESC]");
  SetForeground(15);
  CenterLine(4, "Use Arrows (    ) to select menu option, and press      .");
  SetForeground(palette.monochrome ? 7 : 13);
  GotoCell(22, 4);
  WriteAtCursor("\x18\x19\x1A\x1B");
  WriteXY(61, 4, "Enter");
  SetForeground(palette.monochrome ? 9 : 13);
  WriteXY(13, 6, FirstEight(outputName));
  for (int item = 2; item <= 7; ++item) WriteXY(13, 5 + item, kEntryItems[item - 1].text);
  SetForeground(15);
  for (int i = 0; i < 7; ++i) WriteXY(22, 6 + i, "\xFA");
  SetForeground(palette.valueFore);
  for (int i = 0; i < 7; ++i) WriteXY(24, 6 + i, kHelpTexts[i]);
  GotoCell(37, 14);
  BeepUntilEsc();
  SetForeground(7);
  SetBackground(0);
  CloseWindow(3, 4, 78, 19);
}
