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

// The fewest rows a terminal may have: the screens keep their 25 rows, and a
// terminal of 24 shows 24 of them (FirstShownRow).
constexpr int kLeastTerminalRows = kScreenRows - 1;

// The screen row shown on a terminal's top row. A terminal of 25 rows or
// more shows rows 1-25. One of 24 gives up row 25, which on the main screen
// holds only its status line, and shows rows 1-24, where the menus, the
// windows, the fields and the messages are; only when the cursor is on row
// 25 (a full-screen message that runs that far puts it there) does it show
// rows 2-25 instead, so the cursor and the text at it are never hidden.
inline int FirstShownRow(const TextScreen& screen, int terminalRows) {
  if (terminalRows >= kScreenRows) return 1;
  return screen.cursorRow >= kScreenRows ? 2 : 1;
}

// The screen as a terminal whose top row shows screen row firstRow sees it:
// the rows moved up by firstRow - 1, the cursor with them, blank rows below.
inline TextScreen ShownPart(const TextScreen& screen, int firstRow) {
  if (firstRow <= 1) return screen;
  TextScreen shown = screen;
  const int shift = firstRow - 1;
  for (int row = 0; row < kScreenRows; ++row)
    shown.cells[row] = row + shift < kScreenRows ? screen.cells[row + shift] : decltype(shown.cells)::value_type{};
  shown.cursorRow = static_cast<std::uint8_t>(screen.cursorRow > shift ? screen.cursorRow - shift : 1);
  return shown;
}

// How the program ended; the console uses it to choose what it prints after
// giving the terminal back.
enum class EndKind {
  Normal,      // the exit screen: its closing lines stay above the prompt
  Break,       // Ctrl-Break: "^C"
  Fatal,       // a fatal error: the message goes to standard error
  InputEnded,  // the terminal went away, or a signal asked us to stop
};

