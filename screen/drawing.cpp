/*
 * Draws windows, frames, text and menu items into the cells of the shared textScreen. FastWrite,
 * FillChars and FillWindow store cells directly, with an explicit attribute and clipped to the
 * current window, while the other writers place the cursor and write from there. SetWindow
 * therefore has to come before any framing or filling, and FrameWindow then shrinks the window so
 * that later output stays inside the border.
 */
#include "screen/drawing.h"

#include "screen/text_screen.h"

// OpenTitledWindow takes its title colour from here, so SelectPalette has to run first for the
// title to follow the chosen scheme.
Palette palette;

namespace {

constexpr Palette kColourScheme{10, 1, 15, 4, 1, 7, 12, 11, false};
constexpr Palette kMonochromeScheme{15, 0, 9, 0, 0, 7, 15, 7, true};

// Window-relative (x, y) to a screen cell, or false when it lies outside.
bool InWindow(int x, int y, int& col, int& row) {
  if (x < 1 || y < 1) return false;
  // Both coordinates count from 1: with windowLeft 10, x 3 gives column 12.
  col = textScreen.windowLeft + x - 1;
  row = textScreen.windowTop + y - 1;
  return col <= textScreen.windowRight && row <= textScreen.windowBottom;
}

}  // namespace

void SelectPalette(bool monochrome) { palette = monochrome ? kMonochromeScheme : kColourScheme; }

void FastWrite(int x, int y, std::string_view text, std::uint8_t attr) {
  int col = 0, row = 0;
  if (!InWindow(x, y, col, row)) return;
  for (char c : text) {
    if (col > textScreen.windowRight) break;
    textScreen.At(col++, row) = Cell{static_cast<std::uint8_t>(c), attr};
  }
}

void FillChars(int x, int y, int count, std::uint8_t ch, std::uint8_t attr) {
  int col = 0, row = 0;
  if (!InWindow(x, y, col, row)) return;
  // A count of zero or less writes nothing, which FrameWindow relies on when w - 2 is not
  // positive.
  for (; count > 0 && col <= textScreen.windowRight; --count) textScreen.At(col++, row) = Cell{ch, attr};
}

void FillWindow(std::uint8_t ch, std::uint8_t attr) {
  for (int row = textScreen.windowTop; row <= textScreen.windowBottom; ++row)
    for (int col = textScreen.windowLeft; col <= textScreen.windowRight; ++col)
      textScreen.At(col, row) = Cell{ch, attr};
}

void FrameWindow(std::string_view title, const BoxChars& box, std::uint8_t titleAttr,
                 std::uint8_t frameAttr) {
  TextScreen& s = textScreen;
  const int w = s.windowRight - s.windowLeft + 1;
  const int h = s.windowBottom - s.windowTop + 1;
  FillChars(1, 1, 1, box[0], frameAttr);
  FillChars(2, 1, w - 2, box[1], frameAttr);
  FillChars(w, 1, 1, box[2], frameAttr);
  // Without the w >= 2 test, the negative w - 2 of a one-column window would become a huge
  // unsigned length.
  if (w >= 2 && title.size() > static_cast<std::size_t>(w - 2)) title = title.substr(0, w - 2);
  // With w 20 and a title of 6 this starts at column 8, leaving 7 frame cells on either side.
  if (!title.empty()) FastWrite((w - static_cast<int>(title.size())) / 2 + 1, 1, title, titleAttr);
  for (int i = 2; i <= h - 1; ++i) {
    FillChars(1, i, 1, box[3], frameAttr);
    FillChars(w, i, 1, box[4], frameAttr);
  }
  FillChars(1, h, 1, box[5], frameAttr);
  FillChars(2, h, w - 2, box[6], frameAttr);
  FillChars(w, h, 1, box[7], frameAttr);
  // A window of fewer than 3 cells either way is not framed by the program;
  // it keeps at least one cell rather than breaking the window invariant.
  if (w >= 3) {
    ++s.windowLeft;
    --s.windowRight;
  }
  if (h >= 3) {
    ++s.windowTop;
    --s.windowBottom;
  }
}

void OpenTitledWindow(int left, int top, int right, int bottom, std::string_view title, std::uint8_t back) {
  SetWindow(left, top, right, bottom);
  // The attribute holds the background above the low four bits and the foreground in them: back 1
  // with foreground 15 gives 31.
  FrameWindow(title, BoxDoubleHoriz, static_cast<std::uint8_t>(back * 16 + palette.hotkeyFore),
              static_cast<std::uint8_t>(back * 16 + 15));
  SetForeground(15);
  SetBackground(back);
  // Comes after FrameWindow has moved the edges inward, so that the clear spares the frame.
  ClearWindow();
}

void WriteXY(int x, int y, std::string_view text) {
  if (x < 1 || x > 80 || y < 1 || y > 25) {
    ShowError("Invalid WriteXY coordinates");
    return;
  }
  GotoCell(x, y);
  WriteAtCursor(text);
}

void WriteGlyphsXY(int x, int y, std::string_view text) {
  if (x < 1 || x > 80 || y < 1 || y > 25) {
    ShowError("Invalid WriteXY coordinates");
    return;
  }
  GotoCell(x, y);
  WriteGlyphsAtCursor(text);
}

void ShowError(std::string_view message) {
  GotoCell(1, 25);
  WriteAtCursor("Error: ");
  WriteAtCursor(message);
}

void CenterLine(int row, std::string_view text) {
  const int d = textScreen.windowRight - textScreen.windowLeft;
  const int n = static_cast<int>(text.size());
  // A text as wide as the window or wider starts at its left column.
  const int column = n > d ? 1 : (d - n) / 2 + 2;
  GotoCell(column, row);
  // Centred texts may carry a path or a reason from outside; a control byte
  // in them is a glyph, never a cursor move.
  WriteGlyphsAtCursor(text);
}

void CloseWindow(int left, int top, int right, int bottom, std::uint8_t fillChar) {
  SetWindow(left, top, right, bottom);
  FillWindow(fillChar, 7);
  SetWindow(1, 1, 80, 24);
}

void Beep() {
  ToneOn(1000);
  Pause(10);
  ToneOff();
}

void DrawMenuItem(int x, int y, std::string_view text, std::uint8_t hotColor, std::uint8_t restColor,
                  std::uint8_t backColor) {
  GotoCell(x, y);
  SetBackground(backColor);
  SetForeground(hotColor);
  // substr(1) would throw on an empty view, so empty text leaves early, with restColor set as on
  // the normal path.
  if (text.empty()) {
    SetForeground(restColor);
    return;
  }
  WriteGlyphsAtCursor(text.substr(0, 1));
  SetForeground(restColor);
  WriteGlyphsAtCursor(text.substr(1));
}
