#include "screens/main_menu.h"

#include <array>
#include <string_view>

#include "screens/entry_menu.h"
#include "screens/exit_screen.h"
#include "screens/main_screen.h"
#include "screens/config_screen.h"
#include "screens/color_setup.h"
#include "screens/filename_screen.h"
#include "textscreen/drawing.h"
#include "textscreen/text_screen.h"
#include "textscreen/top_row_menu.h"


namespace {

constexpr std::array<TopRowItem, 6> kMainItems = {{{"Setup", 2, 'S'},
                                                   {"Filename", 16, 'F'},
                                                   {"Colors", 31, 'C'},
                                                   {"Entry", 46, 'E'},
                                                   {"Quit", 61, 'Q'},
                                                   {"Help", 76, 'H'}}};
constexpr int kQuitItem = 5;

// Esc moves to Quit, and a second Esc quits.
constexpr TopRowMenu kMainMenu{kMainItems, kQuitItem, true};

constexpr std::array<std::string_view, 6> kHelpTexts = {
    "Default configuration for Askwrite", "Output filename and number of questions",
    "Define colors for questionnaire",    "Go to question-entry mode",
    "Abort Askwrite",                     "This help screen"};

// Enter on an item. Returns true when the item is Quit.
bool DoMainItem(Run& run, int item) {
  switch (item) {
    case 1:
      ConfigScreen(run, kDesktopChar);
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
  MainScreen(run);
  RunTopRowMenu(s, run.palette, kMainMenu, run.mainMenuPos, [] {}, [&run](int item) { return DoMainItem(run, item); });
  ExitScreen(run);
}

void MainHelp(Run& run) {
  TopRowHelp(run.screen, run.palette, {"Askwrite v2.0", kMainItems, kHelpTexts, 14, 0});
}
