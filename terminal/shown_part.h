#pragma once
// Terminal layer (terminal/): may include terminal and core headers.
// Which of the screen's 25 rows a terminal shows: all of them, or on a
// terminal of 24 rows, the 24 that matter.

#include <cstdint>

#include "terminal/screen_cells.h"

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
