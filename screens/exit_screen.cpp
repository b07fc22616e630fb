/*
 * Writes the farewell on rows 9 to 11 of a cleared screen, then hands the message and exit code 0
 * to EndProgram.
 */
#include "screens/exit_screen.h"

#include <string>

#include "screens/notices.h"
#include "textscreen/drawing.h"
#include "textscreen/text_screen.h"

void ExitScreen(Run& run, std::string_view message) {
  DosScreen& s = run.screen;
  ClearWholeScreen(s);
  SetForeground(s, kNameFore);
  CenterLine(s, 9, "\xFE\xFE\xFE Thank you for using Askwrite! \xFE\xFE\xFE");
  SetForeground(s, kAccentFore);
  CenterLine(s, 10, kCopyrightNotice);
  SetForeground(s, kCreditFore);
  CenterLine(s, 11, "\xAF " + std::string(kCreditLine) + " \xAE");
  // Puts the cursor below the closing lines before the program ends.
  GotoCell(s, 1, 24);
  EndProgram(s, 0, EndKind::Normal, message);
}
