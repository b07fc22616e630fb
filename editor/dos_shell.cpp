#include "editor/dos_shell.h"

#include <cstdlib>
#include <string_view>

#include "terminal/console.h"
#include "screen/drawing.h"
#include "screen/text_screen.h"

namespace {

// The screen as it stood when the shell was started.
ScreenImage shellImage{};

std::string_view ShellProgram() {
  for (const char* name : {"COMSPEC", "SHELL"})
    if (const char* value = std::getenv(name); value != nullptr && *value != '\0') return value;
  return "/bin/sh";
}

}  // namespace

void DosShell() {
  SaveScreenImage(shellImage);
  SetForeground(15);
  SetBackground(0);
  SetWindow(1, 1, 80, 25);
  ClearWindow();
  WriteAtCursor("DOS Shell -- Type EXIT to return to Askwrite ... ");
  WriteLineEnd();
  Console& console = CurrentConsole();
  console.Present(textScreen);
  // The console hands the terminal to the child and takes it back; whether
  // the shell started is deliberately not reported.
  (void)console.RunChild(ShellProgram());
  RestoreScreenImage(shellImage);
  SetWindow(6, 6, 75, 20);
  SetBackground(palette.windowBack);
}
