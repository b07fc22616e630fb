// askwrite: designs questionnaires for RemoteAccess and QuickBBS boards.
// The program takes no arguments; its settings live in ASKWRITE.CFG in the
// current directory.

#include <cstdio>
#include <string>

#include "app/start_up.h"
#include "screen/terminal_console.h"

int main() {
  std::string error;
  std::unique_ptr<Console> console = OpenTerminalConsole(error);
  if (!console) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  UseConsole(console.get());
  RunAskwrite();
}
