// Question-entry mode: its row-1 menu, its key map, the slot limit it keeps
// in step with the switch, and its help screen.

#include <gtest/gtest.h>

#include <string>

#include "screens/entry_menu.h"
#include "config/settings.h"
#include "questionnaire/questionnaire.h"
#include "textscreen/drawing.h"
#include "support/headless_run.h"

namespace {

// Drives the question-entry menu with scripted keys and compares the recorded screens, the saved
// item number, the beep count and the question limit with what is expected. A case sets up a run,
// plays keys that must end by leaving the menu, then looks at the screen as it stood before a
// chosen key. Item numbers count from 1 and live in the run, so they outlast the menu. Cases that
// loop build a new run each time, while the others use the fixture's.
struct EntryMenuTest : ::testing::Test {
  ScratchDir dir;
  HeadlessRun run;
  void Run(const std::string& keys) { RunScreenHeadless(run, keys, EntryMenu); }
  // The background sits in the high four bits. The colours come from the fixture's run even when a
  // case draws on its own, so both must hold the same palette.
  std::uint8_t Selected() const {
    return static_cast<std::uint8_t>(run.palette.selectBack * 16 + run.palette.selectFore);
  }
};

// First column of each item, indexed by item number minus 1: item 4, Previous, starts in column
// 37.
constexpr int kItemColumns[] = {2, 19, 27, 37, 49, 58, 76};

TEST_F(EntryMenuTest, RowOneShowsTheNameBetweenTheMarksAndTheItems) {
  struct Case {
    const char* name;
    const char* shown;  // columns 1 to 14
  };
  const Case cases[] = {
      {"FILENAME",
       "\xAF"
       "FILENAME.Q-A\xAE"},
      {"ABC",
       "\xAF"
       "ABC     .Q-A\xAE"},
      {"ABCDEFGHIJKLM",
       "\xAF"
       "ABCDEFGH.Q-A\xAE"},  // a loaded name: its first 8
  };
  for (const Case& c : cases) {
    HeadlessRun r;
    r.questionnaire.outputName.Assign(c.name);
    RunScreenHeadless(r, "<Esc>", EntryMenu);
    ASSERT_EQ(r.exhausted, "") << c.name;
    const TextScreen& s = r.Before(0);
    // Row takes the row before the columns, but AttrAt and CharAt take the column first.
    EXPECT_EQ(Row(s, 1, 1, 14), c.shown);
    EXPECT_EQ(AttrAt(s, 1, 1), 11);
    EXPECT_EQ(AttrAt(s, 2, 1), Selected()) << c.name;
    EXPECT_EQ(AttrAt(s, 10, 1), 15);
    EXPECT_EQ(AttrAt(s, 14, 1), 11);
    // Four blanks part the items, so More starts in column 19 and Output in 27; the wider gap of
    // 14 puts Help in 76.
    EXPECT_EQ(Row(s, 1, 15, 80),
              "    More    Output    Previous    Entry    Save" + std::string(14, ' ') + "Help" + " ");
    EXPECT_EQ(AttrAt(s, 19, 1), r.palette.hotkeyFore);
    EXPECT_EQ(AttrAt(s, 20, 1), r.palette.itemFore);
    // Leaving clears row 1 for the main menu.
    EXPECT_EQ(Row(r.Last(), 1), std::string(80, ' '));
  }
}

TEST_F(EntryMenuTest, EscLeavesFromAnyItemAndKeepsIt) {
  for (std::uint8_t item = 1; item <= 7; ++item) {
    HeadlessRun r;
    r.entryMenuPos = item;
    RunScreenHeadless(r, "<Esc>", EntryMenu);
    EXPECT_EQ(r.exhausted, "") << int(item);
    EXPECT_EQ(r.entryMenuPos, item);
    EXPECT_EQ(AttrAt(r.Before(0), kItemColumns[item - 1], 1), Selected()) << int(item);
  }
}

TEST_F(EntryMenuTest, KeysMoveTheSelection) {
  struct Case {
    const char* keys;
    int item;
    int beeps;
  };
  // A letter in either case only moves the selection, so "mOeSh" ends on Help, 7. Moves wrap at
  // both ends, and a key the menu doesn't know beeps and leaves the item alone.
  const Case cases[] = {
      {"p", 4, 0},       {"P", 4, 0},          {"mOeSh", 7, 0},
      {"<Home>", 1, 0},  {"<End>", 7, 0},      {"<End><Right>", 1, 0},
      {"<Left>", 7, 0},  {"<ShiftTab>", 7, 0}, {"<Tab><Tab>", 3, 0},
      {"<Right>", 2, 0}, {"x", 1, 1},          {"<F1><Up>", 1, 2},
  };
  for (const Case& c : cases) {
    HeadlessRun r;
    RunScreenHeadless(r, std::string(c.keys) + "<Esc>", EntryMenu);
    EXPECT_EQ(r.exhausted, "") << c.keys;
    EXPECT_EQ(r.entryMenuPos, c.item) << c.keys;
    EXPECT_EQ(r.console.beeps, c.beeps) << c.keys;
    // One screen is kept per key read plus a final one, so size minus 2 is the state just before
    // Esc: index 1 of 3 for "p".
    EXPECT_EQ(AttrAt(r.Before(r.screens.size() - 2), kItemColumns[c.item - 1], 1), Selected()) << c.keys;
  }
}

// The script has no Esc, so it would run out if Enter left the menu open.
TEST_F(EntryMenuTest, EnterOnPreviousLeaves) {
  Run("p<Enter>");
  EXPECT_EQ(run.exhausted, "");
  EXPECT_EQ(run.entryMenuPos, 4);
}

TEST_F(EntryMenuTest, QuestionLimitFollowsTheSwitchOnEntry) {
  run.settings.askBeforeSaving = 1;
  Run("<Esc>");
  EXPECT_EQ(run.questionnaire.questionLimit, 19);
  // The same run enters again, which shows the limit is also raised back from 19.
  run.settings.askBeforeSaving = 0;
  Run("<Esc>");
  EXPECT_EQ(run.questionnaire.questionLimit, 20);
}

TEST_F(EntryMenuTest, HelpListsTheItemsAndLeavesTheDesktopPattern) {
  run.questionnaire.outputName.Assign("ABCDEFGHIJKLM");
  Run("h<Enter>x<Esc><Esc>");
  ASSERT_EQ(run.exhausted, "");
  // Index 2 is the screen before "x", the third key, with the help window just opened.
  const TextScreen& help = run.Before(2);
  const std::uint8_t frame = static_cast<std::uint8_t>(run.palette.windowBack * 16 + 15);
  EXPECT_EQ(CharAt(help, 3, 4), 213);
  EXPECT_EQ(AttrAt(help, 3, 4), frame);
  EXPECT_EQ(CharAt(help, 78, 19), 190);
  EXPECT_EQ(Row(help, 5, 32, 50), "Question-Entry Mode");
  EXPECT_EQ(AttrAt(help, 32, 5), run.palette.windowBack * 16 + run.palette.itemFore);
  EXPECT_EQ(Row(help, 18, 39, 43), "[ESC]");
  EXPECT_EQ(Row(help, 8, 25, 28), "\x18\x19\x1A\x1B");
  // The blank in column 24 shows that the ninth letter, "I", is not drawn.
  EXPECT_EQ(Row(help, 10, 16, 24), "ABCDEFGH ");  // the name's first 8
  EXPECT_EQ(Row(help, 13, 16, 23), "Previous");
  EXPECT_EQ(Row(help, 16, 16, 19), "Help");
  EXPECT_EQ(CharAt(help, 25, 10), 250);
  EXPECT_EQ(Row(help, 15, 27, 61), "Save current questionnaire and exit");
  EXPECT_EQ(AttrAt(help, 27, 15), run.palette.windowBack * 16 + run.palette.valueFore);
  EXPECT_EQ(run.console.beeps, 1);  // "x" on the help screen

  const TextScreen& after = run.Before(4);  // back on the menu
  // The same rectangle as the help frame, columns 3 to 78 and rows 4 to 19, must hold the pattern
  // again.
  for (int row = 4; row <= 19; ++row) {
    EXPECT_EQ(Row(after, row, 3, 78), std::string(76, '\xB0')) << row;
    EXPECT_EQ(AttrAt(after, 3, row), 7);
  }
  EXPECT_EQ(AttrAt(after, 76, 1), Selected());  // Help still highlighted
}

}  // namespace
