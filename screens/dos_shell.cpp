#include "screens/dos_shell.h"

#include <cstdlib>
#include <string_view>

#include "terminal/console.h"
#include "textscreen/drawing.h"
#include "textscreen/text_screen.h"

namespace {

std::string_view ShellProgram() {
  for (const char* name : {"COMSPEC", "SHELL"})
    if (const char* value = std::getenv(name); value != nullptr && *value != '\0') return value;
  return "/bin/sh";
}

}  // namespace

void DosShell(Run& run) {
  DosScreen& s = run.screen;
  // The screen as it stood when the shell was started.
  ScreenImage shellImage;
  SaveScreenImage(s, shellImage);
  SetForeground(s, kWindowFore);
  ClearWholeScreen(s);
  WriteAtCursor(s, "DOS Shell -- Type EXIT to return to Askwrite ... ");
  WriteLineEnd(s);
  Console& console = s.console;
  console.Present(s);
  // The console hands the terminal to the child and takes it back; whether
  // the shell started is deliberately not reported.
  (void)console.RunChild(ShellProgram());
  RestoreScreenImage(s, shellImage);
  SetWindow(s, 6, 6, 75, 20);
  SetBackground(s, run.palette.windowBack);
}
