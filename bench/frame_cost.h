#pragma once
// The least a terminal must be sent to turn one frame of cells into the
// next, the lower bound that the real output is measured against.
//
// For each run of changed cells in a row: one cursor move, one colour change
// for each change of attribute (against the pen the terminal holds, which
// carries over from run to run), and the glyph bytes of the cells in UTF-8.
// Every escape sequence is counted at its shortest xterm form. At the start
// of a frame the terminal's cursor stands where the previous frame's cursor
// was, so typing into a field at the cursor needs no move.

#include <cstddef>
#include <cstdint>

#include "textscreen/text_screen.h"

struct TerminalPen {
  int attr = -1;         // -1: not known yet, so the first cell always needs a colour change
  int col = 0, row = 0;  // 0: not known
};

// Bytes of the shortest cursor move from the pen's place to the cell.
std::size_t CursorMoveBytes(const TerminalPen& pen, int col, int row);
// Bytes of the shortest SGR sequence from the pen's attribute to attr.
std::size_t ColourChangeBytes(int fromAttr, std::uint8_t toAttr);
// Bytes of the cell's glyph in UTF-8.
std::size_t GlyphBytes(std::uint8_t ch);

// The lower bound for going from before to after; the pen is updated.
std::size_t ChangedCellBytes(const TextScreen& before, const TextScreen& after, TerminalPen& pen);
// The same for painting every cell of the frame, as a full repaint must.
std::size_t FullRepaintBytes(const TextScreen& frame);
