/*
 * Checks the drawing helpers by reading back cells, the window, the cursor and the current
 * attribute after a call. The screen starts out filled with 'x', so an 'x' found afterwards shows
 * that a cell was left alone. Drawing calls take positions relative to the window, while the read
 * helpers count from 1 over the whole screen, so an expected column is the window's left edge plus
 * x minus 1. Loops that draw over the pattern call SetUp themselves, as gtest runs it just once
 * per test, and set the window after it.
 */
#include "textscreen/drawing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/patterned_screen.h"
#include "terminal/headless_console.h"

namespace {

struct DrawingTest : PatternedScreenTest {
  // Puts all four edges into one string, columns first, so one comparison covers them: a frame
  // around 3, 4, 10, 6 leaves "4-9 x 5-5".
  std::string Window() const {
    const TextScreen& s = screen;
    return std::to_string(s.windowLeft) + "-" + std::to_string(s.windowRight) + " x " + std::to_string(s.windowTop) +
           "-" + std::to_string(s.windowBottom);
  }
};

TEST_F(DrawingTest, FrameWindowDrawsTheEdgesAndNarrowsTheWindow) {
  struct Case {
    const char* name;
    int left, top, right, bottom;
    std::string title;
    std::string topRow;  // the frame's top row as drawn
    std::string inside;  // the window afterwards
  };
  // For "ab" in columns 3-12 the inner width is 8, so 3 edge characters stand on either side. The
  // literals are split after an escape that a letter A to F follows, because a hex escape takes in
  // every hex digit after it and \xCDab would be one character.
  const std::vector<Case> cases = {
      {"an empty title leaves the top edge whole", 3, 4, 10, 6, "", "\xD5\xCD\xCD\xCD\xCD\xCD\xCD\xB8", "4-9 x 5-5"},
      {"a title is centred over the top edge", 3, 4, 12, 6, "ab",
       "\xD5\xCD\xCD\xCD"
       "ab\xCD\xCD\xCD\xB8",
       "4-11 x 5-5"},
      {"a long title is cut to the width minus two", 3, 4, 8, 6, "ABCDEFGH",
       "\xD5"
       "ABCD\xB8",
       "4-7 x 5-5"},
      {"a 3 x 3 window leaves one cell", 1, 1, 3, 3, "", "\xD5\xCD\xB8", "2-2 x 2-2"},
      {"the whole screen leaves 2-79 x 2-24", 1, 1, 80, 25, "", "", "2-79 x 2-24"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    SetWindow(screen, c.left, c.top, c.right, c.bottom);
    // Differs from both attributes passed to FrameWindow, so a current attribute that the call
    // changed and did not put back would show below.
    screen.currentAttr = 0x5A;
    FrameWindow(screen, c.title, BoxDoubleHoriz, 0x1C, 0x1F);
    EXPECT_EQ(Window(), c.inside);
    // The whole-screen case gives no top row and checks just the window, the corners and the
    // state.
    if (!c.topRow.empty()) {
      EXPECT_EQ(RowText(screen, c.top, c.left, c.right), c.topRow);
    }
    // The cursor and the current attribute are not touched.
    EXPECT_EQ(screen.cursorCol, c.left);
    EXPECT_EQ(screen.cursorRow, c.top);
    EXPECT_EQ(screen.currentAttr, 0x5A);
    EXPECT_EQ(CharAt(screen, c.left + 1, c.top + 1), 'x');  // the inside stays
    // The corner has the second attribute, the frame's; the first one, 0x1C here, is for the
    // title.
    EXPECT_EQ(AttrAt(screen, c.left, c.bottom), 0x1F);
    EXPECT_EQ(CharAt(screen, c.right, c.bottom), 0xBE);
  }
}

// The window 3-78 has 74 columns between its corners and the title takes 25. Of the 49 left over,
// 24 go to the left, so the title starts at 4 + 24 = 28 and the odd column falls on its right.
TEST_F(DrawingTest, SavingFrameTitleStandsAtColumn28) {
  SetWindow(screen, 3, 9, 78, 14);
  FrameWindow(screen, " Saving questionnaire... ", BoxDoubleHoriz, 0x8A, 15);
  EXPECT_EQ(RowText(screen, 9, 28, 52), " Saving questionnaire... ");
  EXPECT_EQ(AttrAt(screen, 28, 9), 0x8A);
  EXPECT_EQ(CharAt(screen, 27, 9), 0xCD);
  EXPECT_EQ(Window(), "4-77 x 10-13");
}

TEST_F(DrawingTest, DirectWritesStayOnTheirRowInsideTheWindow) {
  struct Case {
    const char* name;
    int x, y, count;
    std::string text;  // FastWrite when not empty, else FillChars with count
    std::string row5;  // screen row 5, columns 1-80 of the window 3-78 x 4-6
  };
  const std::string base(80, 'x');
  // Lays s over the untouched row at a screen column counted from 1. In this window x 70 is screen
  // column 72, which leaves room for 7 of the 10 digits up to column 78.
  auto with = [&](int col, const std::string& s) {
    std::string r = base;
    r.replace(col - 1, s.size(), s);
    return r;
  };
  const std::vector<Case> cases = {
      {"FastWrite stops at the right edge", 70, 2, 0, "0123456789", with(72, "0123456")},
      {"FillChars stops at the right edge", 75, 2, 9, "", with(77, "==")},
      {"FillChars with count 0 writes nothing", 5, 2, 0, "", base},
      {"column 0 is outside", 0, 2, 3, "", base},
      {"row 0 is outside", 1, 0, 3, "abc", base},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    SetWindow(screen, 3, 4, 78, 6);
    if (!c.text.empty())
      FastWrite(screen, c.x, c.y, c.text, 0x1F);
    else
      FillChars(screen, c.x, c.y, c.count, '=', 0x1F);
    EXPECT_EQ(RowText(screen, 5), c.row5);
    // The row below must still hold the pattern: text cut at the right edge does not go on there.
    EXPECT_EQ(RowText(screen, 6), base);
    EXPECT_EQ(screen.cursorCol, 3);
    EXPECT_EQ(screen.cursorRow, 4);
  }
  // The bottom-right cell of the window: no scroll.
  SetUp();
  SetWindow(screen, 3, 4, 78, 6);
  // x 76 on row 3 is the window's last cell, so A lands there and B is dropped. Had the window
  // scrolled, A would stand on row 5.
  FastWrite(screen, 76, 3, "AB", 0x1F);
  EXPECT_EQ(CharAt(screen, 78, 6), 'A');
  EXPECT_EQ(CharAt(screen, 78, 5), 'x');
}

TEST_F(DrawingTest, WriteXYChecksAgainstTheWholeScreen) {
  SetWindow(screen, 1, 1, 80, 25);
  screen.currentAttr = 0x0E;
  WriteXY(screen, 81, 1, "lost");
  // A position off the 80 x 25 screen puts this message on the bottom row in place of the text.
  EXPECT_EQ(RowText(screen, 25, 1, 34), "Error: Invalid WriteXY coordinates");
  EXPECT_EQ(CharAt(screen, 1, 1), 'x');
  SetUp();
  SetWindow(screen, 1, 1, 80, 25);
  WriteXY(screen, 80, 24, "Z");
  EXPECT_EQ(CharAt(screen, 80, 24), 'Z');
  // Inside the screen but outside the window: written at the old cursor.
  SetWindow(screen, 10, 10, 20, 12);
  // Cell 2, 2 of this window is screen cell 11, 11. Column 30 passes the check against the screen,
  // but the window is just 11 wide, so the cursor does not move and the q appears here.
  GotoCell(screen, 2, 2);
  WriteXY(screen, 30, 1, "q");
  EXPECT_EQ(CharAt(screen, 11, 11), 'q');
}

TEST_F(DrawingTest, CenterLineLeavesTheOddColumnOnTheLeft) {
  struct Case {
    int left, right;
    std::string text;
    int column;  // screen column of the first character
  };
  // Half the free columns, rounded up, go to the left: 11 characters in 80 leave 69, so 35 stand
  // before the text and it starts at 36. FrameWindow rounds the other way for its title.
  const std::vector<Case> cases = {
      {1, 80, std::string(10, 'a'), 36},
      {1, 80, std::string(11, 'a'), 36},
      {1, 79, "\xFE press any key to continue \xFE", 26},
      {11, 69, "A s k w r i t e   2 . 0", 29},
      {1, 10, std::string(10, 'a'), 1},  // as wide as the window
      {1, 10, std::string(9, 'a'), 2},
  };
  for (const Case& c : cases) {
    SetUp();
    SetWindow(screen, c.left, 1, c.right, 3);
    CenterLine(screen, 2, c.text);
    // Text that starts at the window's edge has no cell of the window before it, and with left 1
    // that would be column 0, off the screen.
    if (c.column > c.left) {
      EXPECT_EQ(CharAt(screen, c.column - 1, 2), 'x') << c.text;
    }
    EXPECT_EQ(RowText(screen, 2, c.column, c.column + 1), c.text.substr(0, 2)) << c.text;
  }
}

TEST_F(DrawingTest, DrawMenuItemLeavesTheRestColour) {
  SetWindow(screen, 1, 1, 80, 25);
  DrawMenuItem(screen, 5, 1, "Q", 12, 11, 0);
  EXPECT_EQ(screen.At(5, 1), (Cell{'Q', 12}));
  // The rest colour is set even when the item is one letter long and nothing is left to draw in
  // it.
  EXPECT_EQ(screen.currentAttr, 11);
  DrawMenuItem(screen, 5, 2, "Setup", 12, 11, 1);
  // The last argument is the background: 1 * 16 + 12 gives 0x1C for the first letter, 1 * 16 + 11
  // gives 0x1B for the others.
  EXPECT_EQ(screen.At(5, 2), (Cell{'S', 0x1C}));
  EXPECT_EQ(screen.At(9, 2), (Cell{'p', 0x1B}));
}

TEST_F(DrawingTest, PaletteSchemes) {
  // Whole palettes are compared by position, so a new or moved member of Palette has to be
  // followed here.
  EXPECT_EQ(PaletteFor(true), (Palette{15, 0, 9, 0, 0, 7, 15, 7, true}));
  EXPECT_EQ(PaletteFor(false), (Palette{10, 1, 15, 4, 1, 7, 12, 11, false}));
}

TEST_F(DrawingTest, BeepIsATenMillisecondTone) {
  Beep(screen);
  EXPECT_EQ(console.beeps, 1);
  EXPECT_EQ(console.sleptMs, 10u);
}

}  // namespace
