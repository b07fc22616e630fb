#pragma once
// Terminal layer (terminal/): may include terminal and core headers.
// The cells that a console shows: the 80 x 25 grid of code page 437 bytes and
// DOS attributes, with the cursor, as the DOS text screen keeps them. Plain
// data, shared by the text screen above and the backends that show it.

#include <array>
#include <cstdint>

constexpr int kScreenCols = 80;
constexpr int kScreenRows = 25;

struct Cell {
  std::uint8_t ch = 32;
  std::uint8_t attr = 7;
  bool operator==(const Cell&) const = default;
};

// A cursor shape as the (start, end) scan lines of a character cell.
struct CursorShape {
  std::uint8_t start = 6;
  std::uint8_t end = 7;
  bool operator==(const CursorShape&) const = default;
};
constexpr CursorShape kHiddenCursor{32, 0};
constexpr CursorShape kEditCursorMono{11, 12};
constexpr CursorShape kEditCursorColour{6, 7};

struct TextScreen {
  std::array<std::array<Cell, kScreenCols>, kScreenRows> cells{};
  std::uint8_t windowLeft = 1, windowTop = 1, windowRight = kScreenCols, windowBottom = kScreenRows;
  std::uint8_t cursorCol = 1, cursorRow = 1;  // screen coordinates
  std::uint8_t currentAttr = 7;
  std::uint8_t videoMode = 3;
  std::uint8_t pendingScanCode = 0;
  bool breakPending = false;
  CursorShape cursorShape = kEditCursorColour;
  CursorShape savedCursorShape = kEditCursorColour;

  // Screen coordinates, 1-based; the caller keeps them in range.
  Cell& At(int col, int row) { return cells[row - 1][col - 1]; }
  const Cell& At(int col, int row) const { return cells[row - 1][col - 1]; }
};
