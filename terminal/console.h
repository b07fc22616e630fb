#pragma once
// Terminal layer (terminal/): may include terminal and core headers.
// The narrow interface between the text screen and whatever shows it. Two
// backends implement it: the terminal (over terminfo) and the headless one that
// tests drive with scripted keys. The backend is chosen once, at start-up.

#include <cstdint>
#include <string_view>

#include "terminal/end_kind.h"
#include "terminal/screen_cells.h"

// One key as the PC keyboard delivers it: a character code, or 0 and a scan
// code for an extended key.
struct KeyPress {
  std::uint8_t ch = 0;
  std::uint8_t scan = 0;
  bool operator==(const KeyPress&) const = default;
};

struct KeyRead {
  enum class Kind {
    Key,     // key holds the key
    Break,   // Ctrl-Break (Ctrl-C or SIGINT on a terminal)
    Closed,  // input has ended for good; exitCode says how to end the run
  };
  Kind kind = Kind::Key;
  KeyPress key{};
  int exitCode = 0;
};

class Console {
 public:
  virtual ~Console() = default;

  // Shows the cells and the cursor as they stand now. Called before every
  // wait (a key read, a pause, a child process); not per cell.
  virtual void Present(const TextScreen& screen) = 0;
  // Waits for the next key. The screen has been presented.
  virtual KeyRead ReadKey() = 0;
  // True when a key is already waiting; consumes nothing.
  virtual bool KeyAvailable() = 0;
  // True once after Ctrl-Break arrived outside a key read.
  virtual bool BreakRequested() = 0;
  // Non-zero once a signal has asked the run to end (SIGHUP, SIGTERM): the
  // exit code to end with. Consumes nothing; the next key read reports the
  // same end.
  virtual int EndRequested() = 0;

  virtual CursorShape InitialCursorShape() = 0;
  virtual void SetCursorShape(CursorShape shape) = 0;
  virtual std::uint8_t VideoMode() = 0;

  virtual void ToneOn(unsigned frequency) = 0;
  virtual void Sleep(unsigned milliseconds) = 0;

  // Hands the terminal to a child program (no arguments), waits for it and
  // takes the terminal back. The caller redraws from its own copy of the
  // cells. Returns false when the program could not be started.
  virtual bool RunChild(std::string_view program) = 0;

  // Restores the terminal and ends the process with the exit code. The
  // headless backend reports the end to the test instead.
  [[noreturn]] virtual void Terminate(int exitCode, EndKind kind, std::string_view message,
                                      const TextScreen& screen) = 0;
};

// Work that must be undone when the process ends without returning through
// main: Terminate, and a signal whose default ends the process. Both
// backends call it after the terminal is restored and before the process
// ends. It may run inside a signal handler, so it must be
// async-signal-safe (unlink on fixed buffers, no allocation, no stdio).
// Set it before the terminal backend installs its signal handlers; a
// headless run sets it again, which also allows the next RunEndCleanup.
using EndCleanup = void (*)();
void SetEndCleanup(EndCleanup cleanup);
// Calls the cleanup once; later calls do nothing.
void RunEndCleanup();
