#include "bench_keys.h"

#include "terminal/keys.h"

namespace {

// From the title screen into the question editor, and all 20 slots filled.
std::string TwentyQuestions() {
  // The title screen; the sysop waits for the main menu before typing on.
  std::string keys = "<Space><Wait>";
  keys += "E<Enter>";  // main menu: question-entry mode
  keys += "E<Enter>";  // entry menu: the question editor
  for (int slot = 1; slot <= 20; ++slot) {
    const std::string n = std::to_string(slot);
    keys += "<Home><Enter>Question " + n + "?<Enter>";
    keys += "<Down><Enter>Label" + n + "<Enter>";
    keys += "<Down><Enter>" + std::to_string(10 + slot) + "<Enter>";
    keys += "<PgDn>";  // on to the next slot; the last wraps to slot 1
  }
  return keys;
}

}  // namespace

std::string SaveKeyScript() { return TwentyQuestions() + "<Esc>S<Enter>"; }

std::string BenchKeyScript() {
  std::string keys = TwentyQuestions();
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

// Start-up, one question text typed and Quit: the run ends with a changed
// questionnaire, so it keeps it in ASKWRITE.RCV as the whole script's run
// does, and that one-off write is taken off with the rest.
std::string KeptBaselineKeyScript() { return "<Space><Wait>E<Enter>E<Enter><Enter>Q<Enter><Esc><Esc>Q<Enter>"; }

// The cursor keys and Home/End in application mode: the program switches
// the keypad to transmit mode, as full-screen programs do.
std::string XtermKeyBytes(KeyPress key) {
  if (key.ch != 0) return std::string(1, static_cast<char>(key.ch));
  switch (key.scan) {
    case Key::ShiftTab:
      return "\x1b[Z";
    case Key::F1:
      return "\x1bOP";
    case Key::F2:
      return "\x1bOQ";
    case Key::Home:
      return "\x1bOH";
    case Key::Up:
      return "\x1bOA";
    case Key::PgUp:
      return "\x1b[5~";
    case Key::Left:
      return "\x1bOD";
    case Key::Right:
      return "\x1bOC";
    case Key::End:
      return "\x1bOF";
    case Key::Down:
      return "\x1bOB";
    case Key::PgDn:
      return "\x1b[6~";
    case Key::CtrlPgDn:
      return "\x1b[6;5~";
    case Key::CtrlPgUp:
      return "\x1b[5;5~";
    default:
      return {};
  }
}
