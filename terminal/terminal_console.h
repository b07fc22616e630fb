#pragma once
// Terminal layer (terminal/): may include terminal and core headers.
// The terminal backend: its own frame output (terminal/frame_writer.h) and key
// reader (terminal/key_parser.h) over the terminfo database, no curses window
// layer. It owns the terminal for the whole run: every way out (normal end,
// Ctrl-Break, fatal error, a signal whose default ends the process, a crash)
// restores it, a stop from outside gives it back until the program goes on,
// and waiting for a key sleeps until a byte or a signal comes.

#include <memory>
#include <string>

#include "terminal/console.h"

// Opens the terminal on standard input and output. On failure returns null
// and sets error to a one-line message (it names TERM where that is why).
std::unique_ptr<Console> OpenTerminalConsole(std::string& error);
