#include "textscreen/drawing.h"

#include "textscreen/text_screen.h"

namespace {

constexpr Palette kColourScheme{10, 1, 15, 4, 1, 7, 12, 11, false};
constexpr Palette kMonochromeScheme{15, 0, 9, 0, 0, 7, 15, 7, true};

// Window-relative (x, y) to a screen cell, or false when it lies outside.
bool InWindow(DosScreen& s, int x, int y, int& col, int& row) {
  if (x < 1 || y < 1) return false;
  col = s.windowLeft + x - 1;
  row = s.windowTop + y - 1;
  return col <= s.windowRight && row <= s.windowBottom;
}

}  // namespace

Palette PaletteFor(bool monochrome) { return monochrome ? kMonochromeScheme : kColourScheme; }

void FastWrite(DosScreen& s, int x, int y, std::string_view text, std::uint8_t attr) {
  int col = 0, row = 0;
  if (!InWindow(s, x, y, col, row)) return;
  for (char c : text) {
    if (col > s.windowRight) break;
    s.At(col++, row) = Cell{static_cast<std::uint8_t>(c), attr};
  }
}

void FillChars(DosScreen& s, int x, int y, int count, std::uint8_t ch, std::uint8_t attr) {
  int col = 0, row = 0;
  if (!InWindow(s, x, y, col, row)) return;
  for (; count > 0 && col <= s.windowRight; --count) s.At(col++, row) = Cell{ch, attr};
}

void FillWindow(DosScreen& s, std::uint8_t ch, std::uint8_t attr) {
  for (int row = s.windowTop; row <= s.windowBottom; ++row)
    for (int col = s.windowLeft; col <= s.windowRight; ++col) s.At(col, row) = Cell{ch, attr};
}

void FrameWindow(DosScreen& s, std::string_view title, const BoxChars& box, std::uint8_t titleAttr,
                 std::uint8_t frameAttr) {
  const int w = s.windowRight - s.windowLeft + 1;
  const int h = s.windowBottom - s.windowTop + 1;
  FillChars(s, 1, 1, 1, box[0], frameAttr);
  FillChars(s, 2, 1, w - 2, box[1], frameAttr);
  FillChars(s, w, 1, 1, box[2], frameAttr);
  if (w >= 2 && title.size() > static_cast<std::size_t>(w - 2)) title = title.substr(0, w - 2);
  if (!title.empty()) FastWrite(s, (w - static_cast<int>(title.size())) / 2 + 1, 1, title, titleAttr);
  for (int i = 2; i <= h - 1; ++i) {
    FillChars(s, 1, i, 1, box[3], frameAttr);
    FillChars(s, w, i, 1, box[4], frameAttr);
  }
  FillChars(s, 1, h, 1, box[5], frameAttr);
  FillChars(s, 2, h, w - 2, box[6], frameAttr);
  FillChars(s, w, h, 1, box[7], frameAttr);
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

void OpenTitledWindow(DosScreen& s, const Palette& palette, int left, int top, int right, int bottom,
                      std::string_view title, std::uint8_t back) {
  SetWindow(s, left, top, right, bottom);
  FrameWindow(s, title, BoxDoubleHoriz, static_cast<std::uint8_t>(back * 16 + palette.hotkeyFore),
              static_cast<std::uint8_t>(back * 16 + 15));
  SetForeground(s, kWindowFore);
  SetBackground(s, back);
  ClearWindow(s);
}

void WriteXY(DosScreen& s, int x, int y, std::string_view text) {
  if (x < 1 || x > 80 || y < 1 || y > 25) {
    ShowError(s, "Invalid WriteXY coordinates");
    return;
  }
  GotoCell(s, x, y);
  WriteAtCursor(s, text);
}

void WriteGlyphsXY(DosScreen& s, int x, int y, std::string_view text) {
  if (x < 1 || x > 80 || y < 1 || y > 25) {
    ShowError(s, "Invalid WriteXY coordinates");
    return;
  }
  GotoCell(s, x, y);
  WriteGlyphsAtCursor(s, text);
}

void ShowError(DosScreen& s, std::string_view message) {
  GotoCell(s, 1, 25);
  WriteAtCursor(s, "Error: ");
  WriteAtCursor(s, message);
}

void CenterLine(DosScreen& s, int row, std::string_view text) {
  const int d = s.windowRight - s.windowLeft;
  const int n = static_cast<int>(text.size());
  // A text as wide as the window or wider starts at its left column.
  const int column = n > d ? 1 : (d - n) / 2 + 2;
  GotoCell(s, column, row);
  // Centred texts may carry a path or a reason from outside; a control byte
  // in them is a glyph, never a cursor move.
  WriteGlyphsAtCursor(s, text);
}

void CloseWindow(DosScreen& s, int left, int top, int right, int bottom, std::uint8_t fillChar) {
  SetWindow(s, left, top, right, bottom);
  FillWindow(s, fillChar, kDesktopAttr);
  SetWindow(s, 1, 1, 80, 24);
}

void Beep(DosScreen& s) {
  ToneOn(s, 1000);
  Pause(s, 10);
}

void DrawMenuItem(DosScreen& s, int x, int y, std::string_view text, std::uint8_t hotColor, std::uint8_t restColor,
                  std::uint8_t backColor) {
  GotoCell(s, x, y);
  SetBackground(s, backColor);
  SetForeground(s, hotColor);
  if (text.empty()) {
    SetForeground(s, restColor);
    return;
  }
  WriteGlyphsAtCursor(s, text.substr(0, 1));
  SetForeground(s, restColor);
  WriteGlyphsAtCursor(s, text.substr(1));
}

void StartFieldEdit(DosScreen& s, const Palette& palette, int column, int row) {
  SetForeground(s, palette.fieldFore);
  SetBackground(s, palette.fieldBack);
  GotoCell(s, column, row);
  ShowCursor(s);
}
