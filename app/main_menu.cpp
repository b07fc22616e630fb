#include "app/main_menu.h"

#include <array>
#include <string_view>

#include "app/entry_menu.h"
#include "app/exit_screen.h"
#include "app/notices.h"
#include "editor/config_screen.h"
#include "editor/color_setup.h"
#include "editor/filename_screen.h"
#include "screen/drawing.h"
#include "screen/menu_keys.h"
#include "screen/text_screen.h"

std::uint8_t mainMenuPos = 1;

namespace {

struct MenuItem {
  std::string_view text;
  int column;
};

constexpr std::array<MenuItem, 6> kMainItems = {{
    {"Setup", 2}, {"Filename", 16}, {"Colors", 31}, {"Entry", 46}, {"Quit", 61}, {"Help", 76}}};

constexpr std::array<std::string_view, 6> kHelpTexts = {
    "Default configuration for Askwrite", "Output filename and number of questions",
    "Define colors for questionnaire",    "Go to question-entry mode",
    "Abort Askwrite",                     "This help screen"};


// Enter on an item. Returns true when the item is Quit.
bool DoMainItem(int item) {
  switch (item) {
    case 1:
      ConfigScreen(176);
      break;
    case 2:
      FilenameScreen();
      break;
    case 3:
      ColorSetup();
      break;
    case 4:
      EntryMenu();
      break;
    case 5:
      return true;
    case 6:
      MainHelp();
      break;
  }
  return false;
}

}  // namespace

void MainScreen() {
  SetWindow(1, 1, 80, 24);
  SetForeground(15);
  SetBackground(0);
  ClearWindow();
  SetWindow(1, 3, 80, 23);
  FillWindow(176, 7);
  SetWindow(1, 2, 80, 2);
  FillWindow(205, 15);
  SetWindow(1, 24, 80, 24);
  FillWindow(196, 15);
  SetWindow(1, 1, 80, 25);
  SetForeground(10);
  SetBackground(1);
  GotoCell(1, 25);
  ClearToLineEnd();
  SetForeground(15);
  WriteXY(15, 25, "\xFE");
  WriteXY(49, 25, "\xFE");
  SetForeground(10);
  WriteXY(2, 25, "Askwrite 2.0");
  SetForeground(13);
  WriteXY(17, 25, "RA/QBBS Questionnaire Generator");
  SetForeground(14);
  WriteXY(51, 25, kStatusCopyright);
}

void MainMenu() {
  ClearWindow();
  bool quit = false;
  MainScreen();
  while (!quit) {
    HideCursor();
    for (const MenuItem& item : kMainItems)
      DrawMenuItem(item.column, 1, item.text, palette.hotkeyFore, palette.itemFore, 0);
    const MenuItem& selected = kMainItems[mainMenuPos - 1];
    DrawMenuItem(selected.column, 1, selected.text, palette.selectFore, palette.selectFore, palette.selectBack);

    const std::uint8_t k = ReadKeyByte();
    if (k != 0) {
      switch (UpperCaseKey(k)) {
        case Key::Tab: ++mainMenuPos; break;
        case Key::Enter: quit = DoMainItem(mainMenuPos); break;
        case 'S': mainMenuPos = 1; break;
        case 'F': mainMenuPos = 2; break;
        case 'C': mainMenuPos = 3; break;
        case 'E': mainMenuPos = 4; break;
        case 'Q': mainMenuPos = 5; break;
        case 'H': mainMenuPos = 6; break;
        case Key::Esc:
          if (mainMenuPos == 5) quit = DoMainItem(5);
          else mainMenuPos = 5;
          break;
        default: Beep();
      }
    } else {
      switch (ReadKeyByte()) {
        case Key::Left:
        case Key::ShiftTab: --mainMenuPos; break;
        case Key::Right: ++mainMenuPos; break;
        case Key::Home: mainMenuPos = 1; break;
        case Key::End: mainMenuPos = 6; break;
        default: Beep();
      }
    }
    WrapSelection(mainMenuPos, 6);
  }
  ExitScreen();
}

void MainHelp() {
  SetWindow(3, 4, 78, 18);
  FrameWindow("", BoxDoubleHoriz, 15, 15);
  SetForeground(15);
  SetBackground(0);
  ClearWindow();
  SetForeground(palette.itemFore);
  CenterLine(1, "Askwrite v2.0");
  SetForeground(palette.hotkeyFore);
  CenterLine(2, "* Help Screen *");
  CenterLine(13, "[ESC]");
  SetForeground(15);
  CenterLine(4, "Use Arrows (    ) to select menu option, and press      .");
  SetForeground(palette.monochrome ? 7 : 13);
  GotoCell(22, 4);
  WriteAtCursor("\x18\x19\x1A\x1B");
  WriteXY(61, 4, "Enter");
  SetForeground(palette.monochrome ? 9 : 13);
  for (int i = 0; i < 6; ++i) WriteXY(14, 6 + i, kMainItems[i].text);
  SetForeground(15);
  for (int i = 0; i < 6; ++i) WriteXY(23, 6 + i, "\xFA");
  SetForeground(palette.valueFore);
  for (int i = 0; i < 6; ++i) WriteXY(25, 6 + i, kHelpTexts[i]);
  GotoCell(37, 13);
  BeepUntilEsc();
  CloseWindow(3, 4, 78, 18);
}
