#include "frame_cost.h"

#include <algorithm>
#include <string>

#include "text/cp437.h"

namespace {

std::size_t Digits(int n) { return std::to_string(n).size(); }

// A numeric parameter that may be left out when it is 1.
std::size_t ParamBytes(int n) { return n == 1 ? 0 : Digits(n); }

// One SGR parameter list entry for a colour: 30-37/90-97 for the
// foreground, 40-47 for the background; always two digits.
constexpr std::size_t kColourParam = 2;

}  // namespace

std::size_t CursorMoveBytes(const TerminalPen& pen, int col, int row) {
  if (pen.row == row && pen.col == col) return 0;  // already there
  // CUP: ESC [ row ; col H, either number left out when it is 1 (the ";"
  // goes too when col is 1).
  std::size_t best = 3 + ParamBytes(row) + (col == 1 ? 0 : 1 + Digits(col));
  if (pen.row == row && pen.col != 0) {
    if (col == 1) best = std::min<std::size_t>(best, 1);                      // CR
    best = std::min(best, 3 + ParamBytes(col));                               // CHA
    if (col > pen.col) best = std::min(best, 3 + ParamBytes(col - pen.col));  // CUF
    if (col < pen.col) best = std::min(best, 3 + ParamBytes(pen.col - col));  // CUB
  }
  if (pen.col == col && pen.row != 0) {
    if (row > pen.row) best = std::min(best, 3 + ParamBytes(row - pen.row));  // CUD
    if (row < pen.row) best = std::min(best, 3 + ParamBytes(pen.row - row));  // CUU
  }
  return best;
}

std::size_t ColourChangeBytes(int fromAttr, std::uint8_t toAttr) {
  if (fromAttr == toAttr) return 0;
  const int toFore = toAttr & 15, toBack = (toAttr >> 4) & 7;
  const bool toBlink = (toAttr & 128) != 0;
  std::size_t params = 0, count = 0;
  auto add = [&](std::size_t bytes) {
    params += bytes;
    ++count;
  };
  if (fromAttr < 0) {
    add(kColourParam);
    add(kColourParam);
    add(toBlink ? 1 : 2);  // 5 or 25
  } else {
    if ((fromAttr & 15) != toFore) add(kColourParam);
    if (((fromAttr >> 4) & 7) != toBack) add(kColourParam);
    if (((fromAttr & 128) != 0) != toBlink) add(toBlink ? 1 : 2);
  }
  return 3 + params + (count - 1);  // ESC [ ... m with ";" between
}

std::size_t GlyphBytes(std::uint8_t ch) {
  std::string utf8;
  AppendUtf8(utf8, Cp437ToUnicode(ch));
  return utf8.size();
}

std::size_t ChangedCellBytes(const TextScreen& before, const TextScreen& after, TerminalPen& pen) {
  std::size_t bytes = 0;
  // A terminal program leaves the terminal's cursor where the frame's cursor
  // stands, shown or not.
  pen.col = before.cursorCol;
  pen.row = before.cursorRow;
  for (int row = 1; row <= kScreenRows; ++row) {
    int col = 1;
    while (col <= kScreenCols) {
      if (before.At(col, row) == after.At(col, row)) {
        ++col;
        continue;
      }
      bytes += CursorMoveBytes(pen, col, row);
      for (; col <= kScreenCols && !(before.At(col, row) == after.At(col, row)); ++col) {
        const Cell& cell = after.At(col, row);
        bytes += ColourChangeBytes(pen.attr, cell.attr);
        pen.attr = cell.attr;
        bytes += GlyphBytes(cell.ch);
      }
      // Past the last column the terminal waits to wrap; its place is not
      // one a relative move can count on.
      pen.row = col <= kScreenCols ? row : 0;
      pen.col = col <= kScreenCols ? col : 0;
    }
  }
  return bytes;
}

std::size_t FullRepaintBytes(const TextScreen& frame) {
  // Against a frame that shares no cell with it, every row is one run.
  TextScreen nothing = frame;
  for (auto& row : nothing.cells)
    for (Cell& cell : row) cell.ch = static_cast<std::uint8_t>(cell.ch ^ 1);
  nothing.cursorCol = nothing.cursorRow = 0;
  TerminalPen pen;
  return ChangedCellBytes(nothing, frame, pen);
}
