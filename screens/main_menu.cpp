/*
 * Drives the top-row menu and sends the chosen item to its screen. One table supplies the menu
 * items and the help lines, so both follow the same entries. RunTopRowMenu passes an item number
 * to DoMainItem, whose true result for Quit ends the loop, and control then goes on to ExitScreen.
 */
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

enum class MainItem { Setup = 1, Filename, Colors, Entry, Quit, Help };

constexpr std::array kMainTable = std::to_array<TopRowEntry<MainItem>>({
    {MainItem::Setup, {"Setup", 2, 'S'}, "Default configuration for Askwrite"},
    {MainItem::Filename, {"Filename", 16, 'F'}, "Output filename and number of questions"},
    {MainItem::Colors, {"Colors", 31, 'C'}, "Define colors for questionnaire"},
    {MainItem::Entry, {"Entry", 46, 'E'}, "Go to question-entry mode"},
    {MainItem::Quit, {"Quit", 61, 'Q'}, "Abort Askwrite"},
    {MainItem::Help, {"Help", 76, 'H'}, "This help screen"},
});
// Item numbers are cast straight to MainItem, so 4 means Entry; the build stops if the table fails
// the order check.
static_assert(InItemOrder(kMainTable));
constexpr auto kMainItems = TopRowItems(kMainTable);
constexpr auto kHelpTexts = TopRowHelpLines(kMainTable);

// Esc moves to Quit, and a second Esc quits.
constexpr TopRowMenu kMainMenu{kMainItems, static_cast<int>(MainItem::Quit), true};

// Enter on an item. Returns true when the item is Quit.
bool DoMainItem(Run& run, MainItem item) {
  switch (item) {
    case MainItem::Setup:
      ConfigScreen(run, kDesktopChar);
      break;
    case MainItem::Filename:
      FilenameScreen(run);
      break;
    case MainItem::Colors:
      ColorSetup(run);
      break;
    case MainItem::Entry:
      EntryMenu(run);
      break;
    case MainItem::Quit:
      return true;
    case MainItem::Help:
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
  RunTopRowMenu(
      s, run.palette, kMainMenu, run.mainMenuPos, [] {},
      [&run](int item) { return DoMainItem(run, static_cast<MainItem>(item)); });
  // Reached once the menu loop ends; ExitScreen doesn't return, which keeps the [[noreturn]]
  // promise of MainMenu.
  ExitScreen(run);
}

void MainHelp(Run& run) { TopRowHelp(run.screen, run.palette, {"Askwrite v2.0", kMainItems, kHelpTexts, 14, 0}); }
