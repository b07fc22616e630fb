/*
 * Checks the filenames window and the colour setup by feeding them scripted keys and comparing the
 * questionnaire, the selected item, the beeps and the recorded screens. The filename tests cover
 * typing an output name and loading a definition file from a scratch directory, both when it
 * succeeds and when it fails. The colour tests cover stepping three colour numbers and how each is
 * shown. Both screens keep their selected item in the run, which the reopening checks rely on by
 * using the same run twice.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "config/settings.h"
#include "screens/color_setup.h"
#include "screens/editor_test_support.h"
#include "screens/filename_screen.h"
#include "questionnaire/questionnaire.h"

namespace {

// The filenames window's inside starts at column 21, row 9: the name at
// column 47 of row 10, the load field at column 47 of row 12.
constexpr int kNameCol = 47;

// The stored name and the drawn one are checked apart, because the screen pads the name to eight
// cells before the fixed ending: AB-_ is shown with four spaces and then .Q-A.
struct NameCase {
  const char* name;
  std::string keys;  // the Esc is added
  std::string outputName;
  std::string shown;  // row 10, columns 47 to 58
};

TEST(FilenameScreenTest, EditsTheOutputName) {
  // Eight BS empty the field because a new questionnaire is named FILENAME, which is eight letters
  // long.
  const std::string clear = "<Enter><BS><BS><BS><BS><BS><BS><BS><BS>";
  // Refused characters are dropped and typing goes on, so a1.b-_9 leaves AB-_. An emptied name is
  // not stored: Enter then keeps the old one, unlike a header on the extended options screen,
  // which may be emptied.
  const std::vector<NameCase> cases = {
      {"letters are upper-cased", clear + "survey<Enter>", "SURVEY", "SURVEY  .Q-A"},
      {"digits and full stops are refused", clear + "a1.b-_9<Enter>", "AB-_", "AB-_    .Q-A"},
      {"eight letters fill the field", clear + "abcdefghij<Enter>", "ABCDEFGH", "ABCDEFGH.Q-A"},
      {"Enter on an empty field keeps the name", clear + "<Enter>", "FILENAME", "FILENAME.Q-A"},
      {"Esc keeps the name", clear + "new<Esc>", "FILENAME", "FILENAME.Q-A"},
      {"Left and Right move, Home and End beep", "<Right><Left><Home><End>" + clear + "x<Enter>", "X", "X       .Q-A"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessRun run;
    RunEditorScreen(run, c.keys + "<Esc>", FilenameScreen);
    ASSERT_TRUE(run.exhausted.empty()) << run.exhausted;
    EXPECT_EQ(run.questionnaire.outputName.Str(), c.outputName);
    EXPECT_EQ(Row(BeforeLastKey(run), 10, kNameCol, kNameCol + 11), c.shown);
  }
}

TEST(FilenameScreenTest, DrawsItsWindowAndRepaintsOnLeaving) {
  HeadlessRun run;
  RunEditorScreen(run, "<Home><Esc>", FilenameScreen);
  // Home is the only key here besides Esc, so the one beep is its own.
  EXPECT_EQ(run.console.beeps, 1);
  const TextScreen& s = BeforeLastKey(run);
  EXPECT_NE(Row(s, 8, 20, 60).find(" Questionnaire Filenames "), std::string::npos) << ScreenDump(s);
  EXPECT_EQ(Row(s, 10, 22, 45), "Filename to save output:");
  EXPECT_EQ(Row(s, 12, 22, 45), "Load .SVY file as input:");
  EXPECT_EQ(AttrAt(s, 22, 10), Attr(run.palette.selectFore, run.palette.selectBack));
  EXPECT_EQ(AttrAt(s, 22, 12), Attr(15, 0));
  EXPECT_EQ(AttrAt(s, kNameCol, 10), Attr(run.palette.valueFore, 0));
  for (int row = 8; row <= 14; ++row) EXPECT_EQ(Row(run.Last(), row, 20, 60), std::string(41, '\xB0')) << row;
}

TEST(FilenameScreenTest, LoadTakesTheStoredName) {
  ScratchDir dir;
  // The record is 1839 bytes, zero except for the fields set below. A text is stored as a length
  // byte followed by its characters, so the name has its length 6 at offset 0 and its letters from
  // offset 1.
  std::string record(1839, '\0');
  const std::string stored = "STORED";
  record[0] = static_cast<char>(stored.size());
  record.replace(1, stored.size(), stored);
  record[14] = 3;  // question colour
  record[17] = 2;  // header 1
  record.replace(18, 2, "Hi");
  {
    // The inner block closes the stream, so the bytes are on disk before the screen opens the
    // file.
    std::ofstream out("SURVEY.SVY", std::ios::binary);
    out << record;
  }
  HeadlessRun run;
  RunEditorScreen(run, "<Down><Enter>survey<Enter><Esc>", FilenameScreen, [&] { run.settings.svyPath.Assign(""); });
  ASSERT_TRUE(run.exhausted.empty()) << run.exhausted;
  // The name inside the record wins over the typed file name, so the result is STORED and not
  // SURVEY.
  EXPECT_EQ(run.questionnaire.outputName.Str(), "STORED");
  EXPECT_EQ(run.questionnaire.headers[0].Str(), "Hi");
  EXPECT_EQ(run.questionnaire.questionColor, 3);
  const TextScreen& s = BeforeLastKey(run);
  EXPECT_EQ(Row(s, 10, kNameCol, kNameCol + 11), "STORED  .Q-A");
  EXPECT_EQ(Row(s, 12, kNameCol, kNameCol + 8), std::string(9, ' '));  // the load field is cleared
  // The selection stays on the load item after a load, although the name above it has changed.
  EXPECT_EQ(run.filenameItem, 2);
}

TEST(FilenameScreenTest, FailedLoadIsReportedAndChangesNothing) {
  ScratchDir dir;
  HeadlessRun run;
  // The Space answers the report; the sysop waits for the window to come
  // back, which then goes on until Esc.
  RunEditorScreen(run, "<Down><Enter>nofile<Enter><Space><Wait><Esc>", FilenameScreen, [&] {
    run.settings.svyPath.Assign("");
    run.questionnaire.headers[0].Assign("Kept");
  });
  ASSERT_TRUE(run.exhausted.empty()) << run.exhausted;
  // Comparing the whole questionnaire catches a failed load that has already overwritten some
  // field. "Kept" makes it differ from a new one, so a load that resets everything fails as well.
  Questionnaire expected{};
  expected.headers[0].Assign("Kept");
  EXPECT_TRUE(run.questionnaire == expected);
  const std::string message = " File NOFILE.SVY missing or invalid file format! ";
  // Counted from the end: the state after leaving, the state at the final Esc, then the state when
  // Space was read, with the report still up.
  const TextScreen& report = run.screens.at(run.screens.size() - 3);
  EXPECT_NE(Row(report, 16).find(message), std::string::npos) << ScreenDump(report);
  const TextScreen& s = BeforeLastKey(run);
  // The report's row must be background again once it is answered, here checked to the left of the
  // filenames window.
  EXPECT_EQ(Row(s, 16, 1, 19), std::string(19, '\xB0'));
  EXPECT_EQ(Row(s, 10, kNameCol, kNameCol + 11), "FILENAME.Q-A");
  EXPECT_EQ(AttrAt(s, 22, 12), Attr(run.palette.selectFore, run.palette.selectBack));
}

TEST(FilenameScreenTest, ReopeningKeepsTheItem) {
  HeadlessRun run;
  RunEditorScreen(run, "<Down><Esc>", FilenameScreen);
  // The same run again, recorded afresh.
  HeadlessRun& again = ReopenScreen(run, "<Esc>", FilenameScreen);
  EXPECT_EQ(again.filenameItem, 2);
  EXPECT_EQ(AttrAt(BeforeLastKey(again), 22, 12), Attr(again.palette.selectFore, again.palette.selectBack));
}

// The colour setup's inside starts at column 20, row 8: names at column 48
// of rows 9, 11 and 13.
constexpr int kColourNameCol = 48;
constexpr int kColourRows[] = {9, 11, 13};

struct ColourCase {
  const char* name;
  // Colours are listed as question text, markoff text and markoff border, the order of items 1 to
  // 3.
  std::array<int, 3> start;
  std::string keys;  // the Esc is added
  std::array<int, 3> colours;
  int item;
  int beeps;
};

TEST(ColorSetupTest, StepsColoursAndMovesBetweenItems) {
  // Stepping runs from 1 to 15 and back to 1, never to 0. One step also turns the other colours
  // above 15 into 1, so 0, 200 and 16 become 1, 1 and 1, but merely opening the screen changes
  // none. 255 covers the top of the byte, where adding one would wrap to 0.
  const std::vector<ColourCase> cases = {
      {"defaults are kept", {11, 7, 4}, "", {11, 7, 4}, 1, 0},
      {"15 steps to 1", {15, 7, 4}, "<Enter>", {1, 7, 4}, 1, 0},
      {"the border steps from 4 to 5 with Space", {11, 7, 4}, "<Down><Down><Space>", {11, 7, 5}, 3, 0},
      {"Up from 1 wraps to 3", {11, 7, 4}, "<Up><Enter>", {11, 7, 5}, 3, 0},
      {"Right and Left move", {11, 7, 4}, "<Right><Right><Left><Enter><Enter>", {11, 9, 4}, 2, 0},
      {"Down from 3 wraps to 1", {11, 7, 4}, "<Up><Down><Space>", {12, 7, 4}, 1, 0},
      {"Home, End and letters beep", {11, 7, 4}, "<Home><End>x", {11, 7, 4}, 1, 3},
      {"a foreign colour shows as its number", {0, 200, 16}, "", {0, 200, 16}, 1, 0},
      {"stepping turns every colour above 15 into 1", {0, 200, 16}, "<Enter>", {1, 1, 1}, 1, 0},
      {"255 steps to 1", {255, 7, 4}, "<Enter>", {1, 7, 4}, 1, 0},
  };
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessRun run;
    RunEditorScreen(run, c.keys + "<Esc>", ColorSetup, [&] {
      // The casts lose nothing, as the start values in the table lie between 0 and 255.
      run.questionnaire.questionColor = static_cast<std::uint8_t>(c.start[0]);
      run.questionnaire.markoffColor = static_cast<std::uint8_t>(c.start[1]);
      run.questionnaire.borderColor = static_cast<std::uint8_t>(c.start[2]);
    });
    ASSERT_TRUE(run.exhausted.empty()) << run.exhausted;
    EXPECT_EQ(run.questionnaire.questionColor, c.colours[0]);
    EXPECT_EQ(run.questionnaire.markoffColor, c.colours[1]);
    EXPECT_EQ(run.questionnaire.borderColor, c.colours[2]);
    EXPECT_EQ(run.colorItem, c.item);
    EXPECT_EQ(run.console.beeps, c.beeps);
    const TextScreen& s = BeforeLastKey(run);
    for (int i = 0; i < 3; ++i) {
      const int colour = c.colours[i];
      const bool named = colour >= 1 && colour <= 15;
      std::string name = named ? std::string(colorNames[colour]) : std::to_string(colour);
      // Padding to 13 cells makes the check cover the whole name field: 200 must be followed by
      // ten spaces.
      name.resize(13, ' ');
      EXPECT_EQ(Row(s, kColourRows[i], kColourNameCol, kColourNameCol + 12), name) << i;
      // A named colour is drawn in itself on black, so its attribute equals its number. Numbers
      // without a name are drawn in 15, which keeps a foreign 0 from being black on black.
      EXPECT_EQ(AttrAt(s, kColourNameCol, kColourRows[i]), named ? colour : 15) << i;
    }
    // Only the selected item's label may carry the highlight; the other two must be 15 on black.
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(AttrAt(s, 21, kColourRows[i]),
                i + 1 == c.item ? Attr(run.palette.selectFore, run.palette.selectBack) : Attr(15, 0))
          << i;
  }
}

// Names are padded to 13 cells, the length of "light magenta", so a shorter name drawn over a
// longer one leaves no tail behind.
TEST(ColorSetupTest, NamesCoverEachOther) {
  EXPECT_EQ(colorNames[1], "blue         ");
  EXPECT_EQ(colorNames[5], "magenta      ");
  EXPECT_EQ(colorNames[13], "light magenta");
  for (int c = 1; c <= 15; ++c) EXPECT_EQ(colorNames[c].size(), 13u) << c;
}

TEST(ColorSetupTest, DrawsItsWindowAndKeepsTheItem) {
  HeadlessRun run;
  RunEditorScreen(run, "<Down><Down><Esc>", ColorSetup);
  const TextScreen& s = BeforeLastKey(run);
  EXPECT_NE(Row(s, 7, 19, 62).find(" Questionnaire Color Setup "), std::string::npos) << ScreenDump(s);
  EXPECT_EQ(Row(s, 9, 21, 46), "Color for question text  :");
  EXPECT_EQ(Row(s, 13, 21, 46), "Color for markoff border :");
  for (int row = 7; row <= 15; ++row) EXPECT_EQ(Row(run.Last(), row, 19, 62), std::string(44, '\xB0')) << row;
  // The same run again, recorded afresh.
  HeadlessRun& again = ReopenScreen(run, "<Esc>", ColorSetup);
  // Item 3 is carried over from the first script's two Downs; its label is on row 13.
  EXPECT_EQ(again.colorItem, 3);
  EXPECT_EQ(AttrAt(BeforeLastKey(again), 21, 13), Attr(again.palette.selectFore, again.palette.selectBack));
}

}  // namespace
