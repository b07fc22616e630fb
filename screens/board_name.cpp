/*
 * Draws the board's label into the screen cells and later covers the same columns with the double
 * line. Both steps rebuild the label from run.board, so the board must stay the same between them
 * or the wrong width is covered.
 */
#include "screens/board_name.h"

#include <string>

#include "boards/board_model.h"
#include "textscreen/text_screen.h"

namespace {

constexpr int kRow = 2;
constexpr int kLastCol = 78;
constexpr std::uint8_t kDoubleLine = 205;
constexpr std::uint8_t kLineAttr = 15;

std::string Label(const Run& run) { return " Board: " + std::string(DescriptionOf(run.board).name) + " "; }

// Writes the text straight into the row's cells, outside any window.
void PutRow(Run& run, int firstCol, const std::string& text, bool line) {
  for (std::size_t i = 0; i < text.size(); ++i)
    run.screen.At(firstCol + static_cast<int>(i), kRow) =
        Cell{line ? kDoubleLine : static_cast<std::uint8_t>(text[i]), kLineAttr};
}

}  // namespace

void ShowBoardName(Run& run) {
  if (run.board == Board::RemoteAccess) return;
  const std::string label = Label(run);
  // An 8-letter name makes a 17-character label, which starts at 78 - 17 + 1 = 62.
  PutRow(run, kLastCol - static_cast<int>(label.size()) + 1, label, false);
}

void HideBoardName(Run& run) {
  if (run.board == Board::RemoteAccess) return;
  const std::string label = Label(run);
  PutRow(run, kLastCol - static_cast<int>(label.size()) + 1, label, true);
}
