// The program's own frames, from whole runs with scripted keys, replayed
// into a terminal emulator under each terminfo entry, with and without
// UTF-8 (see vterm_replay.h).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/headless_run.h"
#include "vterm_replay.h"

#include <term.h>

namespace {

// The frame's cursor as the terminal backend shows it.
CursorLook LookOf(CursorShape shape) {
  if (shape.start & 0x20) return CursorLook::Hidden;
  if (shape == kEditCursorColour || shape == kEditCursorMono) return CursorLook::Editing;
  return CursorLook::TerminalOwn;
}

// Runs through the screens a sysop uses: the main menu and its help,
// Setup and a path edited, question entry with a question typed, the
// extended options, and out.
const char* const kScripts[] = {
    " <Wait><F1><Esc><Enter><Enter>X<Enter><Esc><Esc><Esc>",
    " <Wait>E<Enter>E<Enter><Home><Enter>Your name?<Enter><Down><Enter>NAME<Enter><PgDn><Esc>M<Enter><Esc>"
    "H<Enter><Esc><Esc><Esc><Esc>",
};

TEST(ScreensReplay, WholeRunsShowEveryFrameOnEveryTerminal) {
  std::vector<std::vector<TextScreen>> runs;
  for (const char* script : kScripts) {
    ScratchDir dir;
    WriteDefaultConfigFile();
    HeadlessRun run;
    RunProgramHeadless(run, script);
    EXPECT_GT(run.screens.size(), 4u) << script;
    runs.push_back(run.screens);
  }
  for (const char* term :
       {"xterm-256color", "xterm", "tmux-256color", "screen", "vt100", "vt220", "linux", "rxvt-unicode", "ansi"})
    for (bool utf8 : {true, false})
      // Also as a terminal whose answer to the version query allows REP
      // (where the entry has it, xterm's): every glyph repeated right.
      for (bool repeat : {false, true})
        for (std::size_t r = 0; r < runs.size(); ++r) {
          SCOPED_TRACE(std::string(term) + (utf8 ? " UTF-8" : " without UTF-8") + (repeat ? ", REP allowed" : "") +
                       ", script " + std::to_string(r));
          ReplayTerminal t(term, utf8, repeat);
          for (std::size_t i = 0; i < runs[r].size(); ++i) {
            const TextScreen& s = runs[r][i];
            const std::string wrong = t.Show(s, LookOf(s.cursorShape));
            if (!wrong.empty()) {
              ADD_FAILURE() << "frame " << i << ": " << wrong;
              break;
            }
          }
        }
  if (cur_term != nullptr) del_curterm(cur_term);
}

}  // namespace
