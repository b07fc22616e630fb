/*
 * Drives the extended options screen and its flag editor with scripted keys, then checks the
 * questionnaire, the beeps and the recorded text screens. Tests build a HeadlessRun, fill the
 * questionnaire through a setup callback where needed, and pass RunEditorScreen a key script that
 * ends in Esc. Items count from 1 to 9: three headers, the centre answer, the security level and
 * flag groups A to D, so the number of Downs picks the item. Recorded screens are picked from the
 * end: the last shows the state after leaving, the one before it the state at the final Esc.
 */
#include "screens/extended_options.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "screens/editor_test_support.h"
#include "questionnaire/questionnaire.h"

namespace {

// Screen positions: the inside of the frame starts at column 14, row 6.
constexpr int kHeaderCol = 26;    // header n on row 6 + n
constexpr int kCentreCol = 30;    // row 10
constexpr int kSecurityCol = 26;  // row 12
// Groups count from 1 here, so A is on row 14 and D on row 17, while flagActions counts them from
// 0.
constexpr int kMarksCol = 25;     // group g on row 13 + g
// The flag editor's window starts at column 37, row 14.
constexpr int kFlagNameCols[] = {41, 53};

// The key scripts rely on the lengths of these values: three BS empty "Old", one empties "N" and
// two empty 77.
void OldValues(Run& run) {
  run.questionnaire.headers[0].Assign("Old");
  run.questionnaire.centerHeaders.Assign("N");
  run.questionnaire.security = 77;
}

struct FieldCase {
  // A case edits one field but states the expected value of all three, so an edit that leaks into
  // a neighbour fails too.
  const char* name;
  std::string keys;  // the Esc is added
  std::string header1, centre;
  int security;
};

TEST(ExtendedOptionsTest, FieldsKeepTheirOwnRules) {
  // A field opens with the cursor behind the old text, so BS eats it from the end and typing
  // without BS appends. That is how the double quote case gets "Old new" from a typed space and
  // word.
  const std::string clearHeader = "<Enter><BS><BS><BS>";
  const std::string security = "<Down><Down><Down><Down><Enter><BS><BS>";
  // 32000 is the highest level stored and 32001 the first one ignored. The two larger numbers
  // catch a range check made after narrowing to 16 bits: 65536 would turn into 0 and 99999 into
  // -31073, and both would pass as at most 32000.
  const std::vector<FieldCase> cases = {
      {"an emptied header is stored", clearHeader + "<Enter>", "", "N", 77},
      {"a 41st character is refused", clearHeader + std::string(41, 'a') + "<Enter>", std::string(40, 'a'), "N", 77},
      {"a double quote is refused", "<Enter> \"new\"<Enter>", "Old new", "N", 77},
      {"Esc keeps the header", clearHeader + "x<Esc>", "Old", "N", 77},
      {"y becomes Y", "<Down><Down><Down><Enter><BS>y<Enter>", "Old", "Y", 77},
      {"an emptied centre is stored", "<Down><Down><Down><Enter><BS><Enter>", "Old", "", 77},
      {"the centre takes only Y and N", "<Down><Down><Down><Enter><BS>xn<Enter>", "Old", "N", 77},
      {"security 32000 is stored", security + "32000<Enter>", "Old", "N", 32000},
      {"security 32001 is ignored", security + "32001<Enter>", "Old", "N", 77},
      {"security 65536 is ignored", security + "65536<Enter>", "Old", "N", 77},
      {"security 99999 is ignored", security + "99999<Enter>", "Old", "N", 77},
      {"security 00150 is 150", security + "00150<Enter>", "Old", "N", 150},
      {"an empty security is 0", security + "<Enter>", "Old", "N", 0},
      {"security takes only digits", security + "1x2<Enter>", "Old", "N", 12},
      {"Esc keeps the security", security + "5<Esc>", "Old", "N", 77},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessRun run;
    RunEditorScreen(run, c.keys + "<Esc>", ExtendedOptions, OldValues);
    // ASSERT leaves the whole test, so a failure here also skips the cases after it, while the
    // EXPECTs below let the loop go on.
    ASSERT_TRUE(run.exhausted.empty()) << run.exhausted;
    EXPECT_EQ(run.questionnaire.headers[0].Str(), c.header1);
    EXPECT_EQ(run.questionnaire.centerHeaders.Str(), c.centre);
    EXPECT_EQ(run.questionnaire.security, c.security);
    // The inside was cleared after the edit, so the values show with nothing
    // of the field left behind them.
    const TextScreen& s = BeforeLastKey(run);
    // Row includes both end columns, so this reads 41 cells: the 40 of the longest header a user
    // can type and one beyond it.
    EXPECT_EQ(Row(s, 7, kHeaderCol, kHeaderCol + 40), c.header1 + std::string(41 - c.header1.size(), ' '));
    EXPECT_EQ(Row(s, 10, kCentreCol, kCentreCol + 1), c.centre + std::string(2 - c.centre.size(), ' '));
    const std::string shown = std::to_string(c.security);
    // Six cells are one more than five digits need. After the ignored 99999 they must read 77 and
    // four spaces, with no 9 left over.
    EXPECT_EQ(Row(s, 12, kSecurityCol, kSecurityCol + 5), shown + std::string(6 - shown.size(), ' '));
  }
}

TEST(ExtendedOptionsTest, DrawsLabelsValuesAndMarks) {
  HeadlessRun run;
  RunEditorScreen(run, "<Esc>", ExtendedOptions, [&] {
    run.questionnaire.flagActions[0][1] = 1;  // A2 ON
    run.questionnaire.flagActions[0][4] = 2;  // A5 OFF
    run.questionnaire.flagActions[3][7] = 9;  // D8: a state only a foreign file brings
    run.questionnaire.security = -5;
    run.questionnaire.headers[0].Assign(std::string(61, 'h'));  // longer than the field: only a file brings it
  });
  const TextScreen& s = BeforeLastKey(run);
  EXPECT_NE(Row(s, 5, 13, 68).find(" Extended Questionnaire Options "), std::string::npos) << ScreenDump(s);
  EXPECT_EQ(Row(s, 7, 15, 24), "Header 1 :");
  // Of the 61 letters, 42 fit between column 26 and column 67, the last one inside the frame. The
  // next check makes sure that the label on the row below is still whole.
  EXPECT_EQ(Row(s, 7, 26, 67), std::string(42, 'h'));
  EXPECT_EQ(Row(s, 8, 15, 25), "Header 2 : ");
  EXPECT_EQ(Row(s, 10, 15, 28), "Center (Y/N)?:");
  // The setup leaves the centre alone, so this is the value a new questionnaire starts with.
  EXPECT_EQ(Row(s, 10, kCentreCol, kCentreCol), "N");
  EXPECT_EQ(Row(s, 12, 15, 24), "Security :");
  EXPECT_EQ(Row(s, 12, kSecurityCol, kSecurityCol + 1), "-5");
  EXPECT_EQ(Row(s, 14, 15, 23), "A flags \xAF");
  // Flag n is drawn at kMarksCol + n - 1: a dot for None, X for ON at A2 and a minus for OFF at
  // A5.
  EXPECT_EQ(Row(s, 14, kMarksCol, kMarksCol + 7), ".X..-...");
  EXPECT_EQ(Row(s, 15, kMarksCol, kMarksCol + 7), "........");
  // Group D is the fourth row of marks. State 9 has no mark of its own and shows as a question
  // mark in the place of flag 8.
  EXPECT_EQ(Row(s, 17, kMarksCol, kMarksCol + 7), ".......?");
  // AttrAt takes the column before the row, the reverse of Row.
  EXPECT_EQ(AttrAt(s, kMarksCol, 14), Attr(run.palette.hotkeyFore, run.palette.windowBack));
  EXPECT_EQ(AttrAt(s, 15, 7), Attr(run.palette.selectFore, run.palette.selectBack));
  EXPECT_EQ(AttrAt(s, 15, 8), Attr(run.palette.itemFore, run.palette.windowBack));
  const TextScreen& after = run.Last();
  // Leaving must fill the whole frame, columns 13 to 68, with the background character again.
  for (int row = 5; row <= 19; ++row) EXPECT_EQ(Row(after, row, 13, 68), std::string(56, '\xB0')) << row;
}

struct MoveCase {
  const char* name;
  std::string keys;
  int item;
  int beeps;
};

TEST(ExtendedOptionsTest, MovesBetweenItemsAndBeepsOnOtherKeys) {
  // In the Home case End goes to 9, Home to 1 and Down to 2; had Home done nothing, Down would
  // have wrapped from 9 to 1. In the last case six keys give six beeps and the selection stays on
  // 1.
  const std::vector<MoveCase> cases = {
      {"Up from 1 wraps to 9", "<Up>", 9, 0},
      {"Down from 9 wraps to 1", "<End><Down>", 1, 0},
      {"Home and End", "<End><Home><Down>", 2, 0},
      {"Left, Right, PgUp, PgDn and Tab beep", "<Left><Right><PgUp><PgDn><Tab>x", 1, 6},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessRun run;
    RunEditorScreen(run, c.keys + "<Esc>", ExtendedOptions);
    ASSERT_TRUE(run.exhausted.empty()) << run.exhausted;
    EXPECT_EQ(run.optionsItem, c.item);
    EXPECT_EQ(run.console.beeps, c.beeps);
  }
}

TEST(ExtendedOptionsTest, ReopeningKeepsTheItem) {
  HeadlessRun run;
  RunEditorScreen(run, "<Down><Down><Esc>", ExtendedOptions);
  // The same run again, recorded afresh.
  HeadlessRun& again = ReopenScreen(run, "<Esc>", ExtendedOptions);
  ASSERT_TRUE(again.exhausted.empty()) << again.exhausted;
  // The second script is a bare Esc, so item 3 can only come from the run's own optionsItem.
  // Header 3 is on row 9, where the highlight is checked next.
  EXPECT_EQ(again.optionsItem, 3);
  EXPECT_EQ(AttrAt(BeforeLastKey(again), 15, 9), Attr(again.palette.selectFore, again.palette.selectBack));
}

struct FlagCase {
  const char* name;
  std::string keys;  // inside the flag editor of group A; the Esc is added
  std::array<std::uint8_t, 8> flags;
  int beeps;
  // Each row holds two names of four cells with a space between, flag n on the left and n + 4 on
  // the right. "On   None" is therefore "On" padded to four, the space, and "None".
  std::string names;  // the names of flags 1 to 4 and 5 to 8, row by row
};

TEST(ExtendedOptionsTest, FlagEditorStepsAndMoves) {
  // Enter steps a flag from None (0) to ON (1) to OFF (2) and back. All four arrows follow the
  // flag numbers, not the two columns: Right from 1 goes to 2, not across to 5, and Up or Left
  // from 1 wraps to 8.
  const std::vector<FlagCase> cases = {
      {"Enter sets ON", "<Enter>", {1, 0, 0, 0, 0, 0, 0, 0}, 0, "On   None|None None|None None|None None"},
      {"two Enters set OFF", "<Enter><Enter>", {2, 0, 0, 0, 0, 0, 0, 0}, 0, "Off  None|None None|None None|None None"},
      {"three Enters bring None back",
       "<Enter><Enter><Enter>",
       {0, 0, 0, 0, 0, 0, 0, 0},
       0,
       "None None|None None|None None|None None"},
      {"Right from 1 selects 2",
       "<Right><Enter>",
       {0, 1, 0, 0, 0, 0, 0, 0},
       0,
       "None None|On   None|None None|None None"},
      {"Down from 4 selects 5",
       "<Down><Down><Down><Down><Enter>",
       {0, 0, 0, 0, 1, 0, 0, 0},
       0,
       "None On  |None None|None None|None None"},
      {"Up from 1 selects 8", "<Up><Enter>", {0, 0, 0, 0, 0, 0, 0, 1}, 0, "None None|None None|None None|None On  "},
      {"Left from 1 selects 8",
       "<Left><Enter><Enter>",
       {0, 0, 0, 0, 0, 0, 0, 2},
       0,
       "None None|None None|None None|None Off "},
      {"Home, End and letters beep",
       "<Home><End>a<Space><Enter>",
       {1, 0, 0, 0, 0, 0, 0, 0},
       4,
       "On   None|None None|None None|None None"},
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessRun run;
    // Item 6 is group A; the flag editor's Esc, then the screen's.
    RunEditorScreen(run, "<Down><Down><Down><Down><Down><Enter>" + c.keys + "<Esc><Esc>", ExtendedOptions);
    ASSERT_TRUE(run.exhausted.empty()) << run.exhausted;
    EXPECT_EQ(run.questionnaire.flagActions[0], c.flags);
    // Editing group A must leave groups B to D at None.
    for (int g = 1; g < 4; ++g) EXPECT_EQ(run.questionnaire.flagActions[g], (std::array<std::uint8_t, 8>{})) << g;
    EXPECT_EQ(run.console.beeps, c.beeps);
    // The flag editor's last state, before its Esc.
    const TextScreen& s = run.screens.at(run.screens.size() - 3);
    std::string names;
    for (int row = 14; row <= 17; ++row) {
      if (row > 14) names += '|';
      names += Row(s, row, kFlagNameCols[0], kFlagNameCols[0] + 3) + " " +
               Row(s, row, kFlagNameCols[1], kFlagNameCols[1] + 3);
    }
    EXPECT_EQ(names, c.names);
  }
}

TEST(ExtendedOptionsTest, FlagEditorOpensOnFlagOneAndKeepsForeignStates) {
  HeadlessRun run;
  // Group B: move to flag 3 and leave, open again, Enter on flag 1 and on 3.
  RunEditorScreen(run,
                  "<Down><Down><Down><Down><Down><Down><Enter><Down><Down><Esc>"
                  "<Enter><Enter><Down><Down><Enter><Esc><Esc>",
                  ExtendedOptions, [&] { run.questionnaire.flagActions[1][2] = 7; });
  ASSERT_TRUE(run.exhausted.empty()) << run.exhausted;
  // Flag 1 turning ON shows that the second opening started on flag 1 and not on flag 3, where the
  // first one ended. Enter on flag 3 leaves its 7 as it was.
  EXPECT_EQ(run.questionnaire.flagActions[1], (std::array<std::uint8_t, 8>{1, 0, 7, 0, 0, 0, 0, 0}));
  const TextScreen& s = run.screens.at(run.screens.size() - 3);
  // Inside the flag editor an unknown state shows as its number, while the marks on the options
  // screen show it as a question mark.
  EXPECT_EQ(Row(s, 16, kFlagNameCols[0], kFlagNameCols[0] + 3), "7   ");
  EXPECT_EQ(Row(BeforeLastKey(run), 15, kMarksCol, kMarksCol + 7), "X.?.....");
}

}  // namespace
