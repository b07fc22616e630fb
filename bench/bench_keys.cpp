#include "bench_keys.h"

std::string BenchKeyScript() {
  // The title screen; the sysop waits for the main menu before typing on.
  std::string keys = "<Space><Wait>";
  keys += "E<Enter>";            // main menu: question-entry mode
  keys += "E<Enter>";            // entry menu: the question editor
  for (int slot = 1; slot <= 20; ++slot) {
    const std::string n = std::to_string(slot);
    keys += "<Home><Enter>Question " + n + "?<Enter>";
    keys += "<Down><Enter>Label" + n + "<Enter>";
    keys += "<Down><Enter>" + std::to_string(10 + slot) + "<Enter>";
    keys += "<PgDn>";  // on to the next slot; the last wraps to slot 1
  }
  // Browsing, then an insert and a delete that undo each other.
  keys += "<PgUp><PgUp><PgUp><PgDn><PgDn><CtrlPgDn><CtrlPgUp>";
  keys += "<PgDn><PgDn><PgDn><PgDn><F1><Up><Enter>Inserted<Enter><F2>";
  keys += "<Up><Up><Down><End><Home><Esc>";
  // The extended options: a header, centring, security and two flag groups.
  keys += "M<Enter>";
  keys += "<Enter>Welcome to the survey<Enter>";
  keys += "<Down><Down><Down><Enter>y<Enter>";
  keys += "<Down><Enter><BS>250<Enter>";
  keys += "<Down><Enter><Enter><Right><Enter><Enter><Down><Enter><Esc>";
  keys += "<Down><Enter><Down><Down><Enter><Enter><Left><Up><Esc>";
  keys += "<Up><Up><Home><End><Esc>";
  keys += "H<Enter><Esc>";  // the entry help
  keys += "<Esc>";          // back to the main menu
  keys += "Q<Enter>";       // Quit: the exit screen
  return keys;
}

std::string BaselineKeyScript() { return "<Space><Wait>Q<Enter>"; }

// The cursor keys and Home/End in application mode: the program switches
// the keypad to transmit mode, as full-screen programs do.
std::string XtermKeyBytes(KeyPress key) {
  if (key.ch != 0) return std::string(1, static_cast<char>(key.ch));
  switch (key.scan) {
    case 15: return "\x1b[Z";     // Shift-Tab
    case 59: return "\x1bOP";     // F1
    case 60: return "\x1bOQ";     // F2
    case 71: return "\x1bOH";     // Home
    case 72: return "\x1bOA";     // Up
    case 73: return "\x1b[5~";    // PgUp
    case 75: return "\x1bOD";     // Left
    case 77: return "\x1bOC";     // Right
    case 79: return "\x1bOF";     // End
    case 80: return "\x1bOB";     // Down
    case 81: return "\x1b[6~";    // PgDn
    case 118: return "\x1b[6;5~"; // Ctrl-PgDn
    case 132: return "\x1b[5;5~"; // Ctrl-PgUp
    default: return {};
  }
}
