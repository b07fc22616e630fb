/*
 * Clears the full 80 by 25 screen, centres three closing lines on rows 9 to 11, moves the cursor
 * to row 24 and ends the program normally with the caller's message.
 */
#include "app/exit_screen.h"

#include <string>

#include "app/notices.h"
#include "screen/drawing.h"
#include "screen/text_screen.h"

void ExitScreen(std::string_view message) {
  SetWindow(1, 1, 80, 25);
  SetBackground(0);
  ClearWindow();
  SetForeground(10);
  CenterLine(9, "\xFE\xFE\xFE Thank you for using Askwrite! \xFE\xFE\xFE");
  SetForeground(11);
  CenterLine(10, kCopyrightNotice);
  SetForeground(13);
  CenterLine(11, "\xAF " + std::string(kCreditLine) + " \xAE");
  GotoCell(1, 24);
  EndProgram(0, EndKind::Normal, message);
}
