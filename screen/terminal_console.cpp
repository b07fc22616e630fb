#include "screen/terminal_console.h"

// Placeholder until the ncursesw backend lands.
std::unique_ptr<Console> OpenTerminalConsole(std::string& error) {
  error = "askwrite: the terminal backend is not built yet";
  return nullptr;
}
