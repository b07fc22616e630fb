// The frame writer's bytes replayed into a terminal emulator under each
// terminfo entry a sysop is likely to have, with and without UTF-8: after
// every frame of a random sequence the emulator's screen must hold the
// frame's cells, as glyphs or their look-alikes, in the colours and
// attributes that terminal can show.

#include <gtest/gtest.h>

#include <random>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "vterm_replay.h"

#include <term.h>

namespace {

const char* const kReplayTerms[] = {"xterm-256color", "xterm", "tmux-256color", "screen", "vt100",
                                    "vt220",          "linux", "rxvt-unicode",  "ansi"};

// The attributes the screens use (both colour schemes), and some others.
constexpr std::uint8_t kAttrs[] = {0x07, 0x0F, 0x1A, 0x1B, 0x1C, 0x1F, 0x4F, 0x71, 0x70, 0x09,
                                   0x0B, 0x0C, 0x0D, 0x9A, 0x00, 0x1E, 0x8F, 0x2E, 0x6F, 0x3B};

// The glyphs the screens draw most: text, blanks, shades, frames, the
// field's fill dots; and now and then any byte.
std::uint8_t RandomGlyph(std::mt19937& rng) {
  static constexpr std::uint8_t kCommon[] = {' ', 0,   'A', 'z', '?', 176, 177, 178, 179, 186, 187,
                                             188, 196, 201, 205, 213, 184, 212, 190, 250, 254, 255};
  if (rng() % 4 == 0) return static_cast<std::uint8_t>(rng() % 256);
  return kCommon[rng() % std::size(kCommon)];
}

std::uint8_t RandomAttr(std::mt19937& rng) {
  if (rng() % 5 == 0) return static_cast<std::uint8_t>(rng() % 256);
  return kAttrs[rng() % std::size(kAttrs)];
}

// One step of a frame sequence: a window, a line of text, one typed
// character, or a whole new screen; the cursor somewhere, in some look.
CursorLook Mutate(TextScreen& s, std::mt19937& rng) {
  const int kind = static_cast<int>(rng() % 10);
  auto fill = [&](int top, int left, int bottom, int right, bool uniform) {
    const Cell c{RandomGlyph(rng), RandomAttr(rng)};
    for (int r = top; r <= bottom; ++r)
      for (int col = left; col <= right; ++col) s.cells[r][col] = uniform ? c : Cell{RandomGlyph(rng), c.attr};
  };
  if (kind == 0) {
    fill(0, 0, kScreenRows - 1, kScreenCols - 1, rng() % 2 == 0);
  } else if (kind <= 4) {
    const int top = static_cast<int>(rng() % kScreenRows), left = static_cast<int>(rng() % kScreenCols);
    const int bottom = top + static_cast<int>(rng() % (kScreenRows - top));
    const int right = left + static_cast<int>(rng() % (kScreenCols - left));
    fill(top, left, bottom, right, rng() % 3 != 0);
  } else if (kind <= 7) {
    const int row = static_cast<int>(rng() % kScreenRows);
    const int left = static_cast<int>(rng() % kScreenCols);
    fill(row, left, row, std::min(kScreenCols - 1, left + static_cast<int>(rng() % 30)), false);
  } else {
    s.cells[rng() % kScreenRows][rng() % kScreenCols] = Cell{RandomGlyph(rng), RandomAttr(rng)};
  }
  // The bottom row's last cell, which a terminal may scroll on, often.
  if (rng() % 4 == 0) s.cells[kScreenRows - 1][kScreenCols - 1] = Cell{RandomGlyph(rng), RandomAttr(rng)};
  s.cursorRow = static_cast<std::uint8_t>(1 + rng() % kScreenRows);
  s.cursorCol = static_cast<std::uint8_t>(1 + rng() % kScreenCols);
  constexpr CursorLook kLooks[] = {CursorLook::Hidden, CursorLook::Editing, CursorLook::TerminalOwn};
  return kLooks[rng() % 3];
}

// Escapes for failure messages.
std::string Shown(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 0x1b) {
      out += "\\E";
    } else if (c < 32 || c == 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

struct FrameReplayTest : ::testing::Test {
  void TearDown() override {
    if (cur_term != nullptr) del_curterm(cur_term);
  }
};

TEST_F(FrameReplayTest, RandomFrameSequencesShowTheirCellsOnEveryTerminal) {
  for (const char* term : kReplayTerms)
    for (bool utf8 : {true, false})
      // Also with REP allowed, as after an answer to the version query that
      // names a terminal known to repeat every glyph.
      for (bool repeat : {false, true}) {
        SCOPED_TRACE(std::string(term) + (utf8 ? " UTF-8" : " without UTF-8") + (repeat ? ", REP allowed" : ""));
        std::mt19937 rng(20240611u);  // the same sequence on every run
        ReplayTerminal t(term, utf8, repeat);
        TextScreen s{};
        for (int frame = 0; frame < 60; ++frame) {
          const CursorLook look = Mutate(s, rng);
          // Now and then the terminal is given back and taken again (a stop
          // and continue, or the shell).
          if (frame % 17 == 16) t.StopAndContinue();
          const std::size_t before = t.sent().size();
          const std::string wrong = t.Show(s, look);
          if (!wrong.empty()) {
            if (const char* dump = std::getenv("REPLAY_DUMP")) {
              FILE* f = std::fopen((std::string(dump) + term + (utf8 ? ".utf8" : ".ascii")).c_str(), "wb");
              std::fwrite(t.sent().data(), 1, t.sent().size(), f);
              std::fclose(f);
            }
            ADD_FAILURE() << "frame " << frame << ": " << wrong << "\n  sent: " << Shown(t.sent().substr(before));
            break;
          }
        }
      }
}

}  // namespace
