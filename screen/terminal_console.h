#pragma once
// The terminal backend on ncursesw. It owns the terminal for the whole run:
// set-up and restore are each safe to call twice, and every way out (normal
// end, Ctrl-Break, fatal error, signal, crash) restores it.

#include <memory>
#include <string>

#include "screen/console.h"

// Opens the terminal on standard input and output. On failure returns null
// and sets error to a one-line message (it names TERM where that is why).
std::unique_ptr<Console> OpenTerminalConsole(std::string& error);
