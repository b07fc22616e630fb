/*
 * Runs the top-level menu on row 1 and its help window. MainMenu paints the desktop once, then
 * repeats drawing, reading a key and acting on it; DoMainItem opens the chosen screen and comes
 * back to the loop. The highlight is kept in run.mainMenuPos, counted from 1. Quit is the one item
 * that ends the loop, after which ExitScreen ends the program.
 */
#include "app/main_menu.h"

#include <array>
#include <string_view>

#include "app/entry_menu.h"
#include "app/exit_screen.h"
#include "app/main_screen.h"
#include "editor/config_screen.h"
#include "editor/color_setup.h"
#include "editor/filename_screen.h"
#include "screen/drawing.h"
#include "screen/menu_keys.h"
#include "screen/text_screen.h"


namespace {

// A label and the row 1 column where it starts, counted from 1.
struct MenuItem {
  std::string_view text;
  int column;
};

constexpr std::array<MenuItem, 6> kMainItems = {{
    {"Setup", 2}, {"Filename", 16}, {"Colors", 31}, {"Entry", 46}, {"Quit", 61}, {"Help", 76}}};

// Same order as kMainItems; MainHelp pairs the two tables by index, so an item added or moved in
// one must follow in the other.
constexpr std::array<std::string_view, 6> kHelpTexts = {
    "Default configuration for Askwrite", "Output filename and number of questions",
    "Define colors for questionnaire",    "Go to question-entry mode",
    "Abort Askwrite",                     "This help screen"};

// Enter on an item. Returns true when the item is Quit.
bool DoMainItem(Run& run, int item) {
  // Case numbers are positions in kMainItems plus one, and the hotkeys in MainMenu set the same
  // numbers. Changing the order of the items means changing all three.
  switch (item) {
    case 1:
      ConfigScreen(run, 176);
      break;
    case 2:
      FilenameScreen(run);
      break;
    case 3:
      ColorSetup(run);
      break;
    case 4:
      EntryMenu(run);
      break;
    case 5:
      return true;
    case 6:
      MainHelp(run);
      break;
  }
  return false;
}

}  // namespace

void MainMenu(Run& run) {
  DosScreen& s = run.screen;
  ClearWindow(s);
  bool quit = false;
  MainScreen(run);
  while (!quit) {
    HideCursor(s);
    for (const MenuItem& item : kMainItems)
      DrawMenuItem(s, item.column, 1, item.text, run.palette.hotkeyFore, run.palette.itemFore, 0);
    // Drawn last, over its plain version. The position must be 1 to 6 here, as it indexes the
    // table directly.
    const MenuItem& selected = kMainItems[run.mainMenuPos - 1];
    DrawMenuItem(s, selected.column, 1, selected.text, run.palette.selectFore, run.palette.selectFore, run.palette.selectBack);

    const std::uint8_t k = ReadKeyByte(s);
    // Extended keys arrive as a zero byte followed by a code, so the else branch has to read a
    // second byte; otherwise that code would be taken for a typed key on the next pass.
    if (k != 0) {
      switch (UpperCaseKey(k)) {
        case Key::Tab: ++run.mainMenuPos; break;
        case Key::Enter: quit = DoMainItem(run, run.mainMenuPos); break;
        case 'S': run.mainMenuPos = 1; break;
        case 'F': run.mainMenuPos = 2; break;
        case 'C': run.mainMenuPos = 3; break;
        case 'E': run.mainMenuPos = 4; break;
        case 'Q': run.mainMenuPos = 5; break;
        case 'H': run.mainMenuPos = 6; break;
        case Key::Esc:
          // Leaving by Esc takes two presses unless Quit is already highlighted: the first only
          // moves the highlight to Quit, so a stray Esc does not end the program.
          if (run.mainMenuPos == 5) quit = DoMainItem(run, 5);
          else run.mainMenuPos = 5;
          break;
        default: Beep(s);
      }
    } else {
      switch (ReadKeyByte(s)) {
        case Key::Left:
        case Key::ShiftTab: --run.mainMenuPos; break;
        case Key::Right: ++run.mainMenuPos; break;
        case Key::Home: run.mainMenuPos = 1; break;
        case Key::End: run.mainMenuPos = 6; break;
        default: Beep(s);
      }
    }
    // Stepping left from item 1 gives 0 and right from item 6 gives 7; both must be dealt with
    // before the table is indexed again.
    WrapSelection(run.mainMenuPos, 6);
  }
  ExitScreen(run);
}

void MainHelp(Run& run) {
  DosScreen& s = run.screen;
  SetWindow(s, 3, 4, 78, 18);
  FrameWindow(s, "", BoxDoubleHoriz, 15, 15);
  SetForeground(s, 15);
  SetBackground(s, 0);
  ClearWindow(s);
  SetForeground(s, run.palette.itemFore);
  CenterLine(s, 1, "Askwrite v2.0");
  SetForeground(s, run.palette.hotkeyFore);
  CenterLine(s, 2, "* Help Screen *");
  CenterLine(s, 13, "[ESC]");
  SetForeground(s, 15);
  CenterLine(s, 4, "Use Arrows (    ) to select menu option, and press      .");
  SetForeground(s, run.palette.monochrome ? 7 : 13);
  // The arrows go into the four blanks between the brackets of the centred line, and Enter into
  // the gap before its full stop, so these columns depend on that line's wording and the window's
  // width.
  GotoCell(s, 22, 4);
  WriteAtCursor(s, "\x18\x19\x1A\x1B");
  WriteXY(s, 61, 4, "Enter");
  SetForeground(s, run.palette.monochrome ? 9 : 13);
  // Labels, dots and explanations share rows 6 to 11, one item a row. The labels come from the
  // menu's own table, so the help follows a renamed item.
  for (int i = 0; i < 6; ++i) WriteXY(s, 14, 6 + i, kMainItems[i].text);
  SetForeground(s, 15);
  for (int i = 0; i < 6; ++i) WriteXY(s, 23, 6 + i, "\xFA");
  SetForeground(s, run.palette.valueFore);
  for (int i = 0; i < 6; ++i) WriteXY(s, 25, 6 + i, kHelpTexts[i]);
  GotoCell(s, 37, 13);
  BeepUntilEsc(s);
  // Uses the same corners as the SetWindow call that opened the help.
  CloseWindow(s, 3, 4, 78, 18);
}
