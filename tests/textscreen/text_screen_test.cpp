/*
 * Checks the screen model itself: cursor writes and scrolling, window and cursor limits,
 * attributes, key input, Break, cursor shapes and saved images. Output tests draw on the fixture's
 * patterned screen, where 'x' with attribute 7 marks an untouched cell. Key and Break tests use a
 * HeadlessScreen of their own, with the calls inside RunScreenHeadless, so that scripted keys can
 * feed them and an early end can be examined afterwards. Window edges and the stored cursor are
 * screen coordinates, while GotoCell counts from the window's top left.
 */
#include "textscreen/text_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/patterned_screen.h"
#include "support/headless_screen.h"
#include "terminal/headless_console.h"

namespace {

struct Window {
  int left, top, right, bottom;
};

struct CellCheck {
  int col, row;  // screen coordinates
  std::uint8_t ch;
  std::uint8_t attr;
};

using TextScreenTest = PatternedScreenTest;

// One write in a prepared window: `before` is written from the top left, the cursor goes to x, y,
// and then `text` is written. Just the cells listed are checked.
struct WriteCase {
  const char* name;
  Window window;
  int x, y;            // window-relative start
  std::string before;  // written first, from window position (1, 1)
  std::string text;
  int endCol, endRow;  // screen coordinates of the cursor afterwards
  std::vector<CellCheck> cells;
};

TEST_F(TextScreenTest, WriteAtCursorWrapsAndScrollsInsideTheWindow) {
  // In the first case the Z goes to screen cell 20, 8, the last of the window. The cursor moves on
  // past it, so the window scrolls at once: "mid" goes up to row 6, Z to row 7, and row 8 is blank
  // in the current attribute. The cells at 21, 8, at 10, 6 and at 11, 9 lie just outside and must
  // keep the pattern.
  const std::vector<WriteCase> cases = {
      {"bottom-right cell scrolls the window up at once",
       {11, 6, 20, 8},
       10,
       3,
       "top\r\nmid",
       "Z",
       11,
       8,
       {{11, 6, 'm', 0x1E},
        {20, 7, 'Z', 0x1E},
        {11, 8, ' ', 0x1E},
        {20, 8, ' ', 0x1E},
        {21, 8, 'x', 7},
        {10, 6, 'x', 7},
        {11, 9, 'x', 7}}},
      {"text reaching the right edge goes on at the left column",
       {11, 6, 20, 8},
       9,
       1,
       "",
       "abc",
       12,
       7,
       {{19, 6, 'a', 0x1E}, {20, 6, 'b', 0x1E}, {11, 7, 'c', 0x1E}, {21, 6, 'x', 7}}},
      {"backspace at the left column stays", {11, 6, 20, 8}, 1, 2, "", "\b", 11, 7, {}},
      {"backspace moves left and erases nothing", {11, 6, 20, 8}, 3, 1, "", "q\b\b", 12, 6, {{13, 6, 'q', 0x1E}}},
      {"line feed keeps the column", {11, 6, 20, 8}, 4, 1, "", "\n", 14, 7, {}},
      {"carriage return keeps the row", {11, 6, 20, 8}, 4, 2, "", "\r", 11, 7, {}},
      {"line feed on the bottom row scrolls",
       {1, 1, 80, 25},
       5,
       25,
       "first",
       "\n",
       5,
       25,
       {{1, 1, 'x', 7}, {5, 25, ' ', 0x1E}}},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    SetWindow(screen, c.window.left, c.window.top, c.window.right, c.window.bottom);
    // Differs from the pattern's 7, so the attribute alone tells a written or scrolled-in cell
    // from an old one.
    screen.currentAttr = 0x1E;
    // Needs no GotoCell first, because SetWindow has put the cursor at the window's top left.
    WriteAtCursor(screen, c.before);
    GotoCell(screen, c.x, c.y);
    WriteAtCursor(screen, c.text);
    EXPECT_EQ(screen.cursorCol, c.endCol);
    EXPECT_EQ(screen.cursorRow, c.endRow);
    for (const CellCheck& cell : c.cells) {
      EXPECT_EQ(CharAt(screen, cell.col, cell.row), cell.ch) << "at " << cell.col << "," << cell.row;
      EXPECT_EQ(AttrAt(screen, cell.col, cell.row), cell.attr) << "at " << cell.col << "," << cell.row;
    }
  }
}

TEST_F(TextScreenTest, SetWindowOutsideTheScreenChangesNothing) {
  // Covers a zero edge, edges in the wrong order and edges past column 80 or row 25, alone and on
  // both sides.
  const std::vector<Window> bad = {{0, 1, 10, 10}, {5, 1, 4, 10},  {1, 5, 10, 4}, {1, 0, 10, 10},
                                   {1, 1, 81, 10}, {1, 1, 10, 26}, {81, 1, 81, 1}};
  for (const Window& w : bad) {
    SetWindow(screen, 3, 4, 60, 20);
    // Moves the cursor off the corner, to screen cell 7, 9. A refused SetWindow that still homed
    // the cursor would be noticed.
    GotoCell(screen, 5, 6);
    SetWindow(screen, w.left, w.top, w.right, w.bottom);
    EXPECT_EQ(screen.windowLeft, 3);
    EXPECT_EQ(screen.windowTop, 4);
    EXPECT_EQ(screen.windowRight, 60);
    EXPECT_EQ(screen.windowBottom, 20);
    EXPECT_EQ(screen.cursorCol, 7);
    EXPECT_EQ(screen.cursorRow, 9);
  }
  // A window of a single cell is valid, even in the last corner of the screen.
  SetWindow(screen, 80, 25, 80, 25);
  EXPECT_EQ(screen.cursorCol, 80);
  EXPECT_EQ(screen.cursorRow, 25);
}

TEST_F(TextScreenTest, GotoCellOutsideTheWindowLeavesTheCursor) {
  struct Case {
    int x, y;
    int col, row;  // expected screen cursor
  };
  // The window is 10 x 3. Positions one step outside it leave the cursor at 12, 7, where the first
  // GotoCell put it; 10, 3 and 1, 1 are the outermost cells that are accepted.
  const std::vector<Case> cases = {{0, 1, 12, 7}, {1, 0, 12, 7},  {11, 1, 12, 7},
                                   {1, 4, 12, 7}, {10, 3, 20, 8}, {1, 1, 11, 6}};
  for (const Case& c : cases) {
    SetWindow(screen, 11, 6, 20, 8);
    GotoCell(screen, 2, 2);
    GotoCell(screen, c.x, c.y);
    EXPECT_EQ(screen.cursorCol, c.col) << c.x << "," << c.y;
    EXPECT_EQ(screen.cursorRow, c.row) << c.x << "," << c.y;
  }
}

TEST_F(TextScreenTest, ForegroundAndBackgroundKeepTheOtherBits) {
  struct Case {
    const char* name;
    std::uint8_t start;
    bool foreground;
    int colour;
    std::uint8_t expected;
  };
  // The attribute holds the foreground in bits 0-3, the background in bits 4-6 and blink in bit 7.
  // A foreground colour asks for blink with 16 or with 128: 20 is 16 + 4, so 0x2F becomes 0x20 + 4
  // + 128 = 0xA4. A colour without either clears blink, as 0x9F with 14 gives 0x1E. A background
  // keeps its low three bits, so 9 counts as 1 and 0x8E becomes 0x9E.
  const std::vector<Case> cases = {
      {"foreground 128 is blinking black, background kept", 0x1F, true, 128, 0x90},
      {"foreground 20 is blinking red", 0x2F, true, 20, 0x20 | 4 | 128},
      {"foreground replaces the blink bit", 0x9F, true, 14, 0x1E},
      {"background 9 is blue, foreground and blink kept", 0x8E, false, 9, 0x9E},
      {"background uses the low three bits only", 0x07, false, 15, 0x77},
  };
  for (const Case& c : cases) {
    screen.currentAttr = c.start;
    if (c.foreground)
      SetForeground(screen, c.colour);
    else
      SetBackground(screen, c.colour);
    EXPECT_EQ(screen.currentAttr, c.expected) << c.name;
  }
}

TEST_F(TextScreenTest, ClearWindowHomesTheCursorAndClearToLineEndDoesNot) {
  SetWindow(screen, 11, 6, 20, 8);
  screen.currentAttr = 0x40;
  // Column 4 of the window is screen column 14. Clearing starts with the cursor's own cell and
  // ends at the window's edge, so 13 and 21 keep their 'x'.
  GotoCell(screen, 4, 2);
  ClearToLineEnd(screen);
  EXPECT_EQ(screen.cursorCol, 14);
  EXPECT_EQ(CharAt(screen, 13, 7), 'x');
  EXPECT_EQ(screen.At(14, 7), (Cell{' ', 0x40}));
  EXPECT_EQ(screen.At(20, 7), (Cell{' ', 0x40}));
  EXPECT_EQ(CharAt(screen, 21, 7), 'x');
  ClearWindow(screen);
  EXPECT_EQ(screen.cursorCol, 11);
  EXPECT_EQ(screen.cursorRow, 6);
  EXPECT_EQ(screen.At(20, 8), (Cell{' ', 0x40}));
  EXPECT_EQ(CharAt(screen, 10, 6), 'x');
}

TEST_F(TextScreenTest, ExtendedKeyArrivesAsZeroThenItsScanCode) {
  struct Case {
    const char* keys;
    bool waitingAfterScan;  // KeyWaiting once the scan code is taken
  };
  // The two scripts give the same bytes and differ only in whether a key is waiting between the
  // scan code and the a.
  const std::vector<Case> cases = {
      {"<Up><Wait>a", false},  // the a is typed once the program asks
      {"<Up>a", true},         // the a was typed ahead
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    HeadlessScreen run;
    std::vector<int> seen;
    RunScreenHeadless(run, c.keys, [&] {
      // The order matters: KeyWaiting is asked before and after each byte, so the list also shows
      // that a scan code not yet taken counts as a waiting key.
      seen.push_back(KeyWaiting(run.screen));
      seen.push_back(ReadKeyByte(run.screen));
      seen.push_back(KeyWaiting(run.screen));
      seen.push_back(ReadKeyByte(run.screen));
      seen.push_back(KeyWaiting(run.screen));
      seen.push_back(ReadKeyByte(run.screen));
      seen.push_back(KeyWaiting(run.screen));
    });
    // 0 announces an extended key and 72 is the scan code of Up. The last 0 is KeyWaiting with
    // nothing left.
    EXPECT_EQ(seen, (std::vector<int>{1, 0, 1, 72, c.waitingAfterScan, 'a', 0}));
    // The scan code comes without a second read from the keyboard.
    EXPECT_EQ(run.console.KeysRead(), 2u);
  }
}

TEST_F(TextScreenTest, CtrlBreakWritesCaretCAndEndsWith255) {
  struct Case {
    const char* name;
    bool fromSignal;  // arrives outside a key read, as SIGINT does
  };
  for (const Case& c : {Case{"the key", false}, Case{"a signal during output", true}}) {
    SCOPED_TRACE(c.name);
    HeadlessScreen run;
    // The signal case has no keys at all, so the run can end properly only through the break
    // request.
    RunScreenHeadless(run, c.fromSignal ? "" : "<Break>", [&] {
      GotoCell(run.screen, 1, 3);
      if (c.fromSignal) run.console.breakRequested = true;
      // In the signal case the request is already set here, yet the row must read "ab^C": the text
      // comes out whole before the break takes effect.
      WriteAtCursor(run.screen, "ab");
      ReadKeyByte(run.screen);
    });
    // Must come before the lines that look into run.ended, which has no value when the run did not
    // end by itself.
    ASSERT_TRUE(run.ended) << run.exhausted;
    EXPECT_EQ(run.ended->exitCode, 255);
    EXPECT_EQ(run.ended->kind, EndKind::Break);
    const std::string expected = "ab^C";
    EXPECT_EQ(RowText(run.Last(), 3, 1, static_cast<int>(expected.size())), expected);
    // The exit puts the start-up cursor shape back.
    EXPECT_EQ(run.console.cursorShape, run.console.initialCursorShape);
  }
}

TEST_F(TextScreenTest, CursorShapesFollowTheVideoMode) {
  for (std::uint8_t mode : {std::uint8_t{7}, std::uint8_t{3}}) {
    // Mode 7 is the monochrome text mode and 3 the colour one. Mode and start-up shape are set
    // before SetUp so that the new screen begins with them.
    console.videoMode = mode;
    console.initialCursorShape = CursorShape{1, 13};
    SetUp();  // a new screen on the console as it now stands
    ShowCursor(screen);
    EXPECT_EQ(console.cursorShape, mode == 7 ? kEditCursorMono : kEditCursorColour);
    HideCursor(screen);
    EXPECT_EQ(console.cursorShape, kHiddenCursor);
    RestoreCursor(screen);
    // RestoreCursor goes back to the shape found at start-up, here 1, 13, and not to one of the
    // editing shapes.
    EXPECT_EQ(console.cursorShape, (CursorShape{1, 13}));
  }
}

TEST_F(TextScreenTest, LowTonesAreIgnored) {
  // 18 and 19 are the two sides of the limit: the first reaches the console as no tone at all, the
  // second sounds.
  ToneOn(screen, 18);
  EXPECT_EQ(console.beeps, 0);
  ToneOn(screen, 19);
  EXPECT_EQ(console.beeps, 1);
}

TEST_F(TextScreenTest, ScreenImageIsCharacterThenAttributeRowByRow) {
  screen.At(1, 1) = Cell{'A', 0x1F};
  screen.At(80, 1) = Cell{'B', 0x2E};
  screen.At(3, 2) = Cell{'C', 0x4F};
  ScreenImage image{};
  SaveScreenImage(screen, image);
  EXPECT_EQ(image[0], 'A');
  EXPECT_EQ(image[1], 0x1F);
  EXPECT_EQ(image[2 * 79], 'B');
  EXPECT_EQ(image[2 * 79 + 1], 0x2E);
  // A cell's character is at 2 * ((row - 1) * 80 + col - 1) and its attribute one byte later. For
  // column 3 of row 2 that is 2 * (80 + 2) = 164.
  EXPECT_EQ(image[2 * (80 + 2)], 'C');
  const TextScreen saved = screen;
  // Clearing a small window damages some cells and moves the window and cursor. The restore has to
  // bring back the cells whatever window is set, so only the cells are compared with the copy.
  SetWindow(screen, 5, 5, 10, 10);
  ClearWindow(screen);
  RestoreScreenImage(screen, image);
  EXPECT_EQ(screen.cells, saved.cells);
  // The window and cursor stay as they were.
  EXPECT_EQ(screen.windowLeft, 5);
}

}  // namespace
