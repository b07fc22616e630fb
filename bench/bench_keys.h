#pragma once
// The scripted run every part of the benchmark plays, in the key notation of
// ParseKeys (terminal/headless_console.h): from the title screen through the
// main menu into question-entry mode, all 20 slots filled in the question
// editor, browsing with PgUp/PgDn, F1 and F2, the extended options with the
// flag editor, the entry help, and out through Quit.

#include <string>
#include <vector>

#include "terminal/console.h"

// The whole run, ending on the exit screen.
std::string BenchKeyScript();
// The 20 slots filled, then Save from question-entry mode, ending on the
// exit screen.
std::string SaveKeyScript();
// Only what every run needs: the title key and Quit. Its cost is taken off
// the whole run's so that start-up and exit don't count as work per key.
std::string BaselineKeyScript();
// The baseline of the per-key instruction counts: start-up, one change and
// Quit, so that the end of the run costs what the whole script's end costs.
std::string KeptBaselineKeyScript();

// The bytes an xterm sends for the key, its keypad in transmit mode. Keys that xterm has no sequence for
// come back empty.
std::string XtermKeyBytes(KeyPress key);
