#pragma once
// A terminal that replays what the frame writer sends: the writer built
// from a real terminfo entry, its bytes fed into libvterm, and after each
// frame libvterm's screen compared with the cells the frame holds.
//
// libvterm emulates an xterm-like VT. For the entries replayed here that is
// faithful for what the writer uses: cursor moves, erases, insert, SGR
// colours and attributes, SO/SI and the ESC ( / ESC ) designations of the
// DEC line-drawing set, DECSCUSR shapes, the alternate screen. Its limits,
// and what the comparison does about them:
// - It never scrolls on writing the bottom-right cell (it always has the
//   "newline glitch" of xenl terminals), so it cannot show a terminal
//   without xenl scrolling there; the writer's own test checks that cell.
// - It knows no ANSI.SYS font switch (SGR 10/11 of TERM=ansi); the ansi
//   entry's acsc maps only to bytes above 127, which the writer never
//   sends, so it draws ASCII look-alikes there anyway.
// - Its DEC graphics set has no glyph for the letters + , - . 0 (arrows and
//   the block): shown in line-drawing mode they stay themselves, which is
//   what those terminals show without the glyph too.

#include <string>

#include "support/repeat_expansion.h"
#include "terminal/frame_writer.h"

struct VTerm;

class ReplayTerminal {
 public:
  // Loads `term` as the backend does (setupterm on a terminal at 38400
  // baud, so padding is as on a real line) and enters the program's screen.
  // With repeat, the writer may send REP (as after an answer to the
  // version query that allows it, where the entry has rep), and the replay
  // does with it what a terminal that repeats every glyph right does.
  ReplayTerminal(const char* term, bool utf8, bool repeat = false);
  ~ReplayTerminal();
  ReplayTerminal(const ReplayTerminal&) = delete;
  ReplayTerminal& operator=(const ReplayTerminal&) = delete;

  // Renders the frame, feeds the bytes to the emulator and compares every
  // cell and the cursor. Returns "" when they agree, else the first
  // difference.
  std::string Show(const TextScreen& screen, CursorLook look);
  // What a stop and a continue (or a child) do: the terminal is put back,
  // then taken again, and the next frame repaints.
  void StopAndContinue();

  FrameWriter& writer() { return writer_; }
  const TerminalCapabilities& caps() const { return caps_; }
  const std::string& sent() const { return sent_; }

 private:
  void Feed(const std::string& bytes);
  std::string CompareCell(const TextScreen& screen, int row, int col) const;

  TerminalCapabilities caps_;
  FrameWriter writer_;
  VTerm* vt_ = nullptr;
  bool colour_ = false;
  std::string sent_;        // everything fed so far
  RepeatExpander repeats_;  // REP written out, as a terminal that repeats right does
 public:
  // Set by the emulator's callbacks.
  bool cursorVisible_ = true;
  int cursorShape_ = 0;
};

// Loads the terminfo entry into the process as the backend does, on a
// pseudo-terminal at 38400 baud; returns its capabilities.
TerminalCapabilities LoadTerminfo(const char* term, bool utf8);
