/*
 * Paints the backdrop by setting a window for each region and filling it, then writes the status
 * line piece by piece.
 */
#include "screens/main_screen.h"

#include "screens/notices.h"
#include "textscreen/drawing.h"
#include "textscreen/text_screen.h"

void MainScreen(Run& run) {
  DosScreen& s = run.screen;
  SetWindow(s, 1, 1, 80, 24);
  SetForeground(s, kWindowFore);
  SetBackground(s, 0);
  ClearWindow(s);
  SetWindow(s, 1, 3, 80, 23);
  FillWindow(s, kDesktopChar, kDesktopAttr);
  SetWindow(s, 1, 2, 80, 2);
  FillWindow(s, 205, 15);
  SetWindow(s, 1, 24, 80, 24);
  FillWindow(s, 196, 15);
  // Row 25 lies outside the windows set above, so the whole screen must be selected before the
  // status line is drawn.
  SetWholeScreen(s);
  SetForeground(s, kNameFore);
  SetBackground(s, 1);
  GotoCell(s, 1, 25);
  ClearToLineEnd(s);
  SetForeground(s, kWindowFore);
  WriteXY(s, 15, 25, "\xFE");
  WriteXY(s, 49, 25, "\xFE");
  SetForeground(s, kNameFore);
  WriteXY(s, 2, 25, "Askwrite 2.0");
  SetForeground(s, kCreditFore);
  WriteXY(s, 17, 25, "RA/QBBS Questionnaire Generator");
  SetForeground(s, kNoticeFore);
  WriteXY(s, 51, 25, kStatusCopyright);
}
