/*
 * Runs the program without a display on a scripted string of keys, then checks what it drew, which
 * menu item is highlighted, how often it beeped and how it ended. A run keeps the screen as it
 * stood before each key: in a whole-program run Before(0) is the title screen and Before(1) the
 * main screen, and Last() gives the final state; <Wait> takes no number in that count. Each test
 * writes the config file before its run. At, AttrAt and CharAt take column then row, both from 1,
 * while Row takes the row first and then an inclusive column range.
 */
#include "screens/main_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/notices.h"
#include "textscreen/drawing.h"
#include "support/headless_run.h"

namespace {

struct MainMenuTest : ::testing::Test {
  // Members are constructed before this body runs, so the scratch directory exists by the time the
  // config file is written. Since run is declared after dir, it is also destroyed first.
  MainMenuTest() { WriteDefaultConfigFile(); }
  ScratchDir dir;
  HeadlessRun run;
};

TEST_F(MainMenuTest, TitleScreenLayout) {
  RunProgramHeadless(run, " <Wait><Esc><Esc>");
  const TextScreen& s = run.Before(0);
  // An attribute keeps the foreground in its low four bits and the background in the three above:
  // 95 is 0x5F, white 15 on magenta 5. The character codes are code page 437's double-line frame
  // pieces.
  EXPECT_EQ(s.At(10, 5), (Cell{201, 95}));
  EXPECT_EQ(s.At(70, 17), (Cell{188, 95}));
  EXPECT_EQ(s.At(40, 5), (Cell{205, 95}));
  EXPECT_EQ(s.At(10, 10), (Cell{186, 95}));
  EXPECT_EQ(Row(s, 7, 29, 51), "A s k w r i t e   2 . 0");
  EXPECT_EQ(AttrAt(s, 29, 7), 11);
  EXPECT_EQ(Row(s, 9, 27, 53), "Questionnaire Generator for");
  EXPECT_EQ(Row(s, 10, 30, 50), "RemoteAccess/QuickBBS");
  EXPECT_EQ(AttrAt(s, 30, 10), 15);
  EXPECT_NE(Row(s, 12).find(std::string(kCopyrightNotice)), std::string::npos);
  EXPECT_EQ(AttrAt(s, 40, 12), 10);
  EXPECT_EQ(Row(s, 19, 26, 54), "\xFE press any key to continue \xFE");
  EXPECT_EQ(AttrAt(s, 26, 19), 7);
  EXPECT_EQ(AttrAt(s, 40, 8) & 0x70, 0);  // the inside is black
}

TEST_F(MainMenuTest, MainScreenLayoutAndStatusLine) {
  RunProgramHeadless(run, " <Wait><Esc><Esc>");
  const TextScreen& s = run.Before(1);
  struct Item {
    int column;
    std::string text;
  };
  const std::vector<Item> items = {{2, "Setup"},  {16, "Filename"}, {31, "Colors"},
                                   {46, "Entry"}, {61, "Quit"},     {76, "Help"}};
  for (const Item& item : items) {
    EXPECT_EQ(Row(s, 1, item.column, item.column + static_cast<int>(item.text.size()) - 1), item.text);
    const bool selected = item.column == 2;
    // The highlight gives the whole word one attribute, while other items show their first letter
    // in 12 and the rest in 11, so two neighbouring columns are checked.
    EXPECT_EQ(AttrAt(s, item.column, 1), selected ? 0x71 : 12) << item.text;
    EXPECT_EQ(AttrAt(s, item.column + 1, 1), selected ? 0x71 : 11) << item.text;
  }
  EXPECT_EQ(AttrAt(s, 1, 1), 0x0F);
  EXPECT_EQ(CharAt(s, 10, 1), ' ');
  EXPECT_EQ(Row(s, 2), std::string(80, '\xCD'));
  for (int row = 3; row <= 23; ++row) EXPECT_EQ(Row(s, row), std::string(80, '\xB0')) << row;
  EXPECT_EQ(AttrAt(s, 40, 12), 7);
  EXPECT_EQ(Row(s, 24), std::string(80, '\xC4'));
  EXPECT_EQ(AttrAt(s, 80, 24), 15);
  // Row 25: the blue status line.
  const std::string status = " Askwrite 2.0 \xFE RA/QBBS Questionnaire Generator \xFE " + std::string(kStatusCopyright);
  EXPECT_EQ(Row(s, 25, 1, static_cast<int>(status.size())), status);
  EXPECT_EQ(AttrAt(s, 1, 25), 0x1A);
  EXPECT_EQ(AttrAt(s, 2, 25), 0x1A);
  EXPECT_EQ(AttrAt(s, 15, 25), 0x1F);
  EXPECT_EQ(AttrAt(s, 17, 25), 0x1D);
  EXPECT_EQ(AttrAt(s, 49, 25), 0x1F);
  EXPECT_EQ(AttrAt(s, 51, 25), 0x1E);
  EXPECT_EQ(AttrAt(s, 80, 25), 0x1A);
  EXPECT_LE(50 + kStatusCopyright.size(), 79u);
}

TEST_F(MainMenuTest, KeyMapMovesTheHighlightAndWraps) {
  struct Case {
    const char* keys;  // after the title screen's key
    int position;      // highlighted item afterwards
    int beeps;
    bool quits;
  };
  // A letter or a first Esc only moves the highlight; leaving takes Enter on Quit or another Esc
  // once Quit is highlighted. A key without a meaning beeps once here, even an extended one, so
  // "<Up><Down>x" gives 3.
  const std::vector<Case> cases = {
      {"q", 5, 0, false},           {"Q<Enter>", 5, 0, true},
      {"<Esc>", 5, 0, false},       {"<Esc><Esc>", 5, 0, true},
      {"c<Esc><Esc>", 5, 0, true},  {"<End><Right>", 1, 0, false},
      {"<End><Tab>", 1, 0, false},  {"<Left>", 6, 0, false},
      {"<ShiftTab>", 6, 0, false},  {"<End><Home>", 1, 0, false},
      {"f", 2, 0, false},           {"e", 4, 0, false},
      {"h", 6, 0, false},           {"s", 1, 0, false},
      {"<Up><Down>x", 1, 3, false}, {"<Right><Right><Tab>", 4, 0, false},
      {"<F1><PgDn>", 1, 2, false},  {"<Byte:200>", 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ScratchDir caseDir;
    WriteDefaultConfigFile();
    HeadlessRun r;
    RunProgramHeadless(r, std::string(" <Wait>") + c.keys);
    EXPECT_EQ(r.ended.has_value(), c.quits) << r.exhausted;
    EXPECT_EQ(r.mainMenuPos, c.position);
    EXPECT_EQ(r.console.beeps, c.beeps);
    if (!c.quits) {
      // The highlight on screen follows the position.
      const std::vector<int> columns = {2, 16, 31, 46, 61, 76};
      // Positions count from 1 and the vector from 0: Quit, position 5, reads columns[4], which is
      // 61.
      EXPECT_EQ(AttrAt(r.Last(), columns[c.position - 1], 1), 0x71);
    }
  }
}

TEST_F(MainMenuTest, HelpScreenShowsTheItemsAndRefillsOnEsc) {
  RunProgramHeadless(run, " <Wait>h<Enter><Up>a<Esc>");
  // Counted from 0, the keys are the space, h, Enter and Up, so number 3 is the help screen as
  // Enter opened it.
  const TextScreen& help = run.Before(3);
  EXPECT_EQ(help.At(3, 4), (Cell{213, 15}));
  EXPECT_EQ(help.At(78, 18), (Cell{190, 15}));
  EXPECT_EQ(Row(help, 5, 35, 47), "Askwrite v2.0");
  EXPECT_EQ(AttrAt(help, 35, 5), 11);
  EXPECT_EQ(Row(help, 6, 34, 48), "* Help Screen *");
  EXPECT_EQ(AttrAt(help, 34, 6), 12);
  EXPECT_EQ(Row(help, 17, 39, 43), "[ESC]");
  const std::string use = "Use Arrows (\x18\x19\x1A\x1B) to select menu option, and press Enter.";
  EXPECT_EQ(Row(help, 8, 13, 12 + static_cast<int>(use.size())), use);
  EXPECT_EQ(AttrAt(help, 13, 8), 15);
  EXPECT_EQ(AttrAt(help, 25, 8), 13);
  EXPECT_EQ(AttrAt(help, 64, 8), 13);
  const std::vector<std::string> items = {"Setup", "Filename", "Colors", "Entry", "Quit", "Help"};
  const std::vector<std::string> texts = {"Default configuration for Askwrite",
                                          "Output filename and number of questions",
                                          "Define colors for questionnaire",
                                          "Go to question-entry mode",
                                          "Abort Askwrite",
                                          "This help screen"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(Row(help, 10 + i, 17, 16 + static_cast<int>(items[i].size())), items[i]);
    EXPECT_EQ(AttrAt(help, 17, 10 + i), 13);
    EXPECT_EQ(help.At(26, 10 + i), (Cell{250, 15}));
    EXPECT_EQ(Row(help, 10 + i, 28, 27 + static_cast<int>(texts[i].size())), texts[i]);
    EXPECT_EQ(AttrAt(help, 28, 10 + i), 10);
  }
  // Up beeps for its 0 byte and for its scan code, "a" once more.
  EXPECT_EQ(run.console.beeps, 3);
  const TextScreen& after = run.Last();
  for (int row = 4; row <= 18; ++row) EXPECT_EQ(Row(after, row, 3, 78), std::string(76, '\xB0')) << row;
  EXPECT_EQ(AttrAt(after, 3, 4), 7);
  EXPECT_EQ(AttrAt(after, 76, 1), 0x71);  // Help is still highlighted
  EXPECT_EQ(run.mainMenuPos, 6);
}

TEST_F(MainMenuTest, MonochromeHelpUsesItsOwnFixedColours) {
  run.palette = PaletteFor(true);
  RunScreenHeadless(run, "<Esc>", MainHelp);
  const TextScreen& help = run.Before(0);
  EXPECT_EQ(AttrAt(help, 25, 8), 7);    // the arrows
  EXPECT_EQ(AttrAt(help, 64, 8), 7);    // "Enter"
  EXPECT_EQ(AttrAt(help, 17, 10), 9);   // the item names
  EXPECT_EQ(AttrAt(help, 28, 10), 15);  // valueFore
}

TEST_F(MainMenuTest, ExtendedKeyOnTheTitleScreenIsConsumedWhole) {
  RunProgramHeadless(run, "<F1><Esc><Esc>");
  ASSERT_TRUE(run.ended) << run.exhausted;
  // An extended key arrives as a 0 byte and a scan code. If the title screen took only the 0, the
  // main menu would read the scan code as a key of its own and beep.
  EXPECT_EQ(run.console.beeps, 0);
  EXPECT_EQ(Row(run.Before(1), 19), std::string(80, '\xB0'));
}

TEST(MainMenuEndTest, ExitScreenLeavesTheClosingLinesAndRestoresTheCursor) {
  ScratchDir dir;
  WriteDefaultConfigFile();
  // The fixture builds its run without arguments, so this is a plain TEST: the starting cursor
  // shape goes in through the constructor, and the last check expects the same shape back.
  HeadlessRun run([](HeadlessConsole& console) { console.initialCursorShape = CursorShape{13, 14}; });
  RunProgramHeadless(run, " <Wait><Esc><Esc>");
  ASSERT_TRUE(run.ended) << run.exhausted;
  EXPECT_EQ(run.ended->exitCode, 0);
  const TextScreen& s = run.Last();
  EXPECT_EQ(Row(s, 9, 23, 59), "\xFE\xFE\xFE Thank you for using Askwrite! \xFE\xFE\xFE");
  EXPECT_EQ(AttrAt(s, 23, 9), 10);
  EXPECT_NE(Row(s, 10).find(std::string(kCopyrightNotice)), std::string::npos);
  const std::string credit = "\xAF " + std::string(kCreditLine) + " \xAE";
  EXPECT_NE(Row(s, 11).find(credit), std::string::npos);
  EXPECT_EQ(AttrAt(s, 40, 11), 13);
  for (int row : {1, 2, 8, 12, 25}) EXPECT_EQ(Row(s, row), std::string(80, ' ')) << row;
  EXPECT_EQ(s.cursorCol, 1);
  EXPECT_EQ(s.cursorRow, 24);
  EXPECT_EQ(run.console.cursorShape, (CursorShape{13, 14}));
}

}  // namespace
