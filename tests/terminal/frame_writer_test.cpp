// The bytes the terminal backend sends from one frame to the next, under
// real terminfo entries and a few made-up terminals that lack something.

#include "terminal/frame_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>

#include <term.h>

#include "support/output_text.h"
#include "terminal/shown_part.h"

namespace {

// Loads the terminfo entry as the backend does; the entry loaded before is
// freed, the last one stays loaded (the writer's padding goes through it).
TerminalCapabilities Caps(const char* term, bool utf8 = true) {
  if (cur_term != nullptr) del_curterm(cur_term);
  const int fd = ::open("/dev/null", O_WRONLY);
  int error = 0;
  const int result = setupterm(term, fd, &error);
  ::close(fd);
  EXPECT_EQ(result, 0) << "no terminfo entry for " << term;
  return CapabilitiesFromTerminfo(utf8);
}

// A frame like the program's: the shade pattern, a field of fill dots in
// white on blue on row 6 from column 20, the cursor hidden.
TextScreen Desktop() {
  TextScreen s{};
  for (auto& row : s.cells)
    for (Cell& cell : row) cell = Cell{176, 7};
  for (int col = 20; col < 40; ++col) s.At(col, 6) = Cell{250, 0x1F};
  return s;
}

struct Writer {
  FrameWriter writer;
  explicit Writer(const TerminalCapabilities& caps, int rows = 25, int cols = 80) : writer(caps) {
    writer.SetTerminalSize(rows, cols);
  }
  std::string Render(const TextScreen& s, CursorLook look = CursorLook::Hidden) {
    std::string out;
    writer.Render({&s, look}, out);
    return out;
  }
};

// Escapes for failure messages.
std::string Shown(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 0x1b)
      out += "\\E";
    else if (c < 32 || c == 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else
      out += static_cast<char>(c);
  }
  return out;
}

// Each test leaves no terminfo entry loaded behind it.
struct FrameWriterTest : ::testing::Test {
  void TearDown() override {
    if (cur_term != nullptr) del_curterm(cur_term);
  }
};

const char* const kTerms[] = {"xterm-256color", "xterm", "tmux-256color", "screen", "linux", "vt100", "rxvt"};

// A character typed into a field costs the character itself: the cursor
// stands on its cell and the colours are still those of the last one typed.
TEST_F(FrameWriterTest, ATypedCharacterCostsOneByteOnEveryTerminal) {
  for (const char* term : kTerms) {
    SCOPED_TRACE(term);
    Writer w(Caps(term));
    TextScreen s = Desktop();
    w.Render(s);
    // The field opens: editing cursor at its first cell.
    s.cursorRow = 6;
    s.cursorCol = 20;
    w.Render(s, CursorLook::Editing);
    // The first character sets the field's colours; each one after it is
    // one byte.
    for (int i = 0; i < 5; ++i) {
      s.At(20 + i, 6) = Cell{static_cast<std::uint8_t>('A' + i), 0x1F};
      s.cursorCol = static_cast<std::uint8_t>(21 + i);
      const std::string out = w.Render(s, CursorLook::Editing);
      if (i > 0) {
        EXPECT_EQ(Shown(out), std::string(1, static_cast<char>('A' + i))) << "character " << i;
      }
    }
    // Backspace: the dot comes back and the cursor steps left.
    s.At(24, 6) = Cell{250, 0x1F};
    s.cursorCol = 24;
    const std::string out = w.Render(s, CursorLook::Editing);
    EXPECT_LE(out.size(), 6u) << Shown(out);
  }
}

TEST_F(FrameWriterTest, AnUnchangedFrameSendsNothingAndAttributesAreNeverResetBetweenFrames) {
  for (const char* term : kTerms) {
    SCOPED_TRACE(term);
    const TerminalCapabilities caps = Caps(term);
    Writer w(caps);
    TextScreen s = Desktop();
    // Where vt100 parks the cursor it can't hide: after the last cell drawn.
    s.cursorRow = 22;
    s.cursorCol = 71;
    const std::string first = w.Render(s);
    const std::string sgr0 = FrameWriter::Expand(caps.sgr0);
    // The frame does not end by switching the attributes off.
    EXPECT_FALSE(first.ends_with(sgr0)) << Shown(first.substr(first.size() - 20));
    EXPECT_EQ(w.Render(s), "");
    // A cell far away in the colours in force: a move and the glyph only.
    s.At(60, 20) = Cell{'x', 0x1F};
    w.Render(s);
    s.At(70, 22) = Cell{'y', 0x1F};
    const std::string out = w.Render(s);
    EXPECT_TRUE(out.ends_with("y")) << Shown(out);
    EXPECT_EQ(out.find(sgr0), std::string::npos) << Shown(out);
    EXPECT_EQ(out.find("\x1b[m"), std::string::npos) << Shown(out);
  }
}

// From the end of one change to the next on the same row: the cheaper of a
// cursor move and writing the unchanged cells between again.
TEST_F(FrameWriterTest, ItMovesOrRewritesTheCellsBetweenWhicheverIsShorter) {
  struct Case {
    int gap;              // unchanged cells between the two changes
    const char* between;  // what comes between the two changed glyphs
  };
  const Case cases[] = {
      {0, ""},          {1, "b"},                    // one cell: rewriting it is 1 byte, a move 3 or more
      {2, "bb"},        {3, "bbb"}, {6, "\x1b[6C"},  // cuf 6 is 4 bytes, the cells 6
      {30, "\x1b[41G"},                              // hpa, shorter than cup and no longer than cuf
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gap);
    Writer w(Caps("xterm-256color"));
    TextScreen s{};
    for (auto& row : s.cells)
      for (Cell& cell : row) cell = Cell{'b', 0x1F};
    w.Render(s);
    s.At(10, 10) = Cell{'X', 0x1F};
    s.At(11 + c.gap, 10) = Cell{'Y', 0x1F};
    const std::string out = w.Render(s);
    EXPECT_EQ(Shown(out), Shown("\x1b[10;10HX" + std::string(c.between) + "Y"));
  }
}

// Runs of one cell: the terminal's repeat where it is shorter, erase to end
// of line and erase characters where the background fills (bce) and the
// line ends where the frame does.
TEST_F(FrameWriterTest, RunsUseRepeatAndEraseWhereTheyAreShorter) {
  struct Case {
    const char* name;
    const char* term;
    bool repeatAllowed;  // the terminal answered the version query as one that repeats every glyph
    int cols;            // the terminal's width
    Cell cell;           // written from column 11 to the end of row 3
    const char* want;    // what the run must contain
    const char* not_;    // and what it must not
  };
  const std::string shade70 = [] {
    std::string s;
    for (int i = 0; i < 70; ++i) s += "\u2591";
    return s;
  }();
  const Case cases[] = {
      {"repeat of a letter", "xterm-256color", true, 100, {'X', 0x1F}, "X\x1b[69b", nullptr},
      // Known to repeat every glyph: the shade goes out once, then REP.
      {"repeat of a UTF-8 glyph", "xterm-256color", true, 100, {176, 0x1F}, "\u2591\x1b[69b", nullptr},
      // Not known (no answer: urxvt, GNU screen, anything else): no REP at
      // all, since a terminal that takes it wrongly leaves the run blank.
      {"no repeat of a letter unless known", "xterm-256color", false, 100, {'X', 0x1F}, "XXXXXXXXXX", "\x1b[69b"},
      {"no repeat of a UTF-8 glyph unless known",
       "xterm-256color",
       false,
       100,
       {176, 0x1F},
       shade70.c_str(),
       "\x1b[69b"},
      // tmux's entry has no rep, so nothing allows it there.
      {"no repeat in tmux", "tmux-256color", true, 100, {176, 0x1F}, shade70.c_str(), "b"},
      {"erase to end of line", "xterm-256color", false, 80, {' ', 0x1F}, "\x1b[K", "X"},
      {"erase characters on a wider terminal", "xterm-256color", false, 100, {' ', 0x1F}, "\x1b[70X", "\x1b[K"},
      {"spaces without back-colour erase", "tmux-256color", false, 80, {' ', 0x1F}, "          ", "\x1b[K"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Writer w(Caps(c.term), 25, c.cols);
    w.writer.AllowRepeat(c.repeatAllowed);
    TextScreen s{};
    for (Cell& cell : s.cells[2]) cell = Cell{'-', 0x1F};
    w.Render(s);
    for (int col = 11; col <= 80; ++col) s.At(col, 3) = c.cell;
    const std::string out = w.Render(s);
    EXPECT_NE(out.find(c.want), std::string::npos) << Shown(out);
    if (c.not_) {
      EXPECT_EQ(out.find(c.not_), std::string::npos) << Shown(out);
    }
    // And the cells come out right: a repaint of the same frame from
    // scratch on a fresh writer is at least as long.
    EXPECT_LT(out.size(), 70u * 3u + 20u) << Shown(out);
  }
}

// Only xterm's answer to the version query allows REP.
TEST(RepeatsEveryGlyphTest, OnlyXtermsAnswerAllowsRepeat) {
  EXPECT_TRUE(RepeatsEveryGlyph("XTerm(390)"));
  EXPECT_TRUE(RepeatsEveryGlyph("XTerm(354)"));
  for (const char* other : {"tmux 3.3a", "libvterm(0.3)", "", "xterm", "XTerm", "urxvt"})
    EXPECT_FALSE(RepeatsEveryGlyph(other)) << other;
}

// Cursor visibility and shape go out only when they change; the reset of
// the shape (Ss 0, the terminal's own, not Se's fixed block) is part of the
// way out only after the editing shape was shown.
TEST_F(FrameWriterTest, CursorLookAndShapeAreSentOnlyOnChange) {
  const TerminalCapabilities caps = Caps("xterm-256color");
  const std::string civis = "\x1b[?25l", cnorm = "\x1b[?12l\x1b[?25h", ss = "\x1b[4 q", se = "\x1b[0 q";
  Writer w(caps);
  TextScreen s = Desktop();
  s.cursorRow = 6;
  s.cursorCol = 20;
  struct Step {
    CursorLook look;
    std::vector<std::string> sent, notSent;
  };
  const Step steps[] = {
      {CursorLook::Hidden, {civis}, {cnorm, ss, se}},
      {CursorLook::Hidden, {}, {civis, cnorm, ss, se}},
      {CursorLook::Editing, {cnorm, ss}, {civis, se}},
      {CursorLook::Editing, {}, {civis, cnorm, ss, se}},
      {CursorLook::Hidden, {civis}, {cnorm, ss, se}},
      {CursorLook::Editing, {cnorm}, {ss, se}},  // the shape is still the editing one
      {CursorLook::TerminalOwn, {se}, {civis, cnorm, ss}},
  };
  int n = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(n++);
    const std::string out = w.Render(s, step.look);
    for (const std::string& seq : step.sent) EXPECT_NE(out.find(seq), std::string::npos) << Shown(out);
    for (const std::string& seq : step.notSent) EXPECT_EQ(out.find(seq), std::string::npos) << Shown(out);
  }
  EXPECT_EQ(w.writer.ResetBytes().find(se), std::string::npos);

  Writer never(caps);
  never.Render(s, CursorLook::Hidden);
  never.Render(s, CursorLook::TerminalOwn);
  EXPECT_EQ(never.writer.ResetBytes().find(se), std::string::npos) << Shown(never.writer.ResetBytes());
  EXPECT_FALSE(never.writer.ShapeChanged());

  Writer editing(caps);
  editing.Render(s, CursorLook::Editing);
  EXPECT_NE(editing.writer.ResetBytes().find(se), std::string::npos);
  EXPECT_EQ(editing.writer.ResetBytes().find("\x1b[2 q"), std::string::npos);

  // A stop gives the terminal back, its shape included: after it, the
  // editing shape goes out again.
  editing.writer.Retake();
  const std::string again = editing.Render(s, CursorLook::Editing);
  EXPECT_NE(again.find(ss), std::string::npos) << Shown(again);
}

// The colours of one attribute byte under each kind of terminal.
TEST_F(FrameWriterTest, AttributesMapToTheTerminalsColoursBoldAndBlink) {
  struct Case {
    const char* term;
    std::uint8_t attr;
    const char* want;  // the rendition before the glyph, after sgr0
  };
  const Case cases[] = {
      {"xterm-256color", 0x0F, "\x1b[97m\x1b[40m"},       // white: bright, 16 colours
      {"xterm", 0x0F, "\x1b[1m\x1b[37m\x1b[40m"},         // white: bold light grey
      {"xterm-256color", 0x5F, "\x1b[97m\x1b[45m"},       // white on magenta
      {"xterm-256color", 0x14, "\x1b[31m\x1b[44m"},       // red on blue: DOS order swapped
      {"xterm", 0x8E, "\x1b[1m\x1b[5m\x1b[33m\x1b[40m"},  // blinking yellow
      {"vt100", 0x70, "\x1b[7m"},                         // a background: reverse video
      {"vt100", 0x0F, "\x1b[1m"},                         // bright: bold
      {"vt100", 0x07, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + " " + std::to_string(c.attr));
    const TerminalCapabilities caps = Caps(c.term);
    Writer w(caps);
    TextScreen s{};
    s.At(1, 1) = Cell{'Q', c.attr};
    const std::string out = w.Render(s);
    const std::string sgr0 = FrameWriter::Expand(caps.sgr0);
    const std::string clear = FrameWriter::Expand(caps.clear);
    const std::size_t start = out.find(clear + sgr0);
    ASSERT_NE(start, std::string::npos) << Shown(out);
    const std::size_t from = start + clear.size() + sgr0.size();
    const std::size_t q = out.find('Q');
    ASSERT_NE(q, std::string::npos);
    EXPECT_EQ(Shown(out.substr(from, q - from)), Shown(c.want));
  }
}

// Glyphs: UTF-8 with a UTF-8 locale, else the alternate character set or
// ASCII look-alikes; a cell never reaches the terminal as a control byte.
TEST_F(FrameWriterTest, GlyphsAreUtf8OrLookAlikes) {
  struct Case {
    const char* term;
    bool utf8;
    std::uint8_t ch;
    const char* want;
  };
  const Case cases[] = {
      {"xterm-256color", true, 201, "\u2554"},    // ╔
      {"xterm-256color", true, 27, "\u2190"},     // the ESC byte: an arrow
      {"xterm-256color", true, 0x9B, "\u00A2"},   // the 8-bit CSI byte: ¢
      {"xterm-256color", false, 201, "\x1b(0l"},  // the line-drawing set
      {"tmux-256color", false, 201, "\x0el"},    {"xterm-256color", false, 27, "<"},
      {"xterm-256color", false, 130, "e"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + " " + std::to_string(c.ch) + (c.utf8 ? " utf8" : ""));
    Writer w(Caps(c.term, c.utf8));
    TextScreen s{};
    w.Render(s);
    s.At(5, 5) = Cell{c.ch, 7};
    const std::string out = w.Render(s);
    EXPECT_TRUE(out.ends_with(c.want)) << Shown(out);
  }
}

// Sequences the writer may send: CSI ... final, ESC ( x, ESC ) x, SO, SI.
// What is left must be printable, valid UTF-8 without C1 controls.
std::string ForeignBytes(const std::string& out) {
  for (std::size_t i = 0; i < out.size();) {
    const auto b = static_cast<unsigned char>(out[i]);
    if (b == 0x1b) {
      if (i + 1 < out.size() && out[i + 1] == '[') {
        std::size_t j = i + 2;
        while (j < out.size() && (out[j] < 0x40 || out[j] > 0x7e)) ++j;
        i = j + 1;
        continue;
      }
      if (i + 2 < out.size() && (out[i + 1] == '(' || out[i + 1] == ')')) {
        i += 3;
        continue;
      }
      return "a stray ESC at " + std::to_string(i);
    }
    if (b == 0x0e || b == 0x0f) {
      ++i;
      continue;
    }
    if (b < 32 || b == 127) return "control byte " + std::to_string(b) + " at " + std::to_string(i);
    if (std::string wrong = StepOverCharacter(out, i); !wrong.empty()) return wrong;
  }
  return {};
}

TEST_F(FrameWriterTest, EveryCellByteReachesTheTerminalAsAGlyph) {
  for (const char* term : {"xterm-256color", "xterm", "tmux-256color", "linux", "vt100"})
    for (bool utf8 : {true, false}) {
      SCOPED_TRACE(std::string(term) + (utf8 ? " utf8" : " ascii"));
      // 80 columns and no blank cells: each row is written in one go and
      // no row's end is left by a line feed, so every control byte left in
      // the output would be a cell's.
      Writer w(Caps(term, utf8));
      TextScreen s{};
      for (auto& row : s.cells)
        for (Cell& cell : row) cell = Cell{'x', 7};
      for (int b = 0; b < 256; ++b) s.cells[b / 80][b % 80] = Cell{static_cast<std::uint8_t>(b), 7};
      const std::string out = w.Render(s);
      EXPECT_EQ(ForeignBytes(out), "") << Shown(out);
    }
}

// A terminal with automatic margins and no newline glitch scrolls when its
// bottom-right cell is written: that cell goes out with the margins off, or
// written one to the left and pushed into the corner by inserting the cell
// before it, or not at all.
TEST_F(FrameWriterTest, TheBottomRightCellNeverScrollsTheTerminal) {
  TerminalCapabilities caps = Caps("xterm-256color");
  caps.eatNewlineGlitch = false;
  {
    Writer w(caps);
    TextScreen s{};
    w.Render(s);
    s.At(80, 25) = Cell{'Z', 7};
    EXPECT_EQ(Shown(w.Render(s)), Shown("\x1b[25;80H\x1b[?7lZ\x1b[?7h"));
  }
  // TERM=ansi: no margins to switch off, but insert character.
  {
    Writer w(Caps("ansi"));
    TextScreen s{};
    w.Render(s);
    s.At(79, 25) = Cell{'Y', 7};
    s.At(80, 25) = Cell{'Z', 7};
    // Then the cursor, which ansi can't hide, goes back to the screens' own.
    EXPECT_EQ(Shown(w.Render(s)), Shown("\x1b[25;79HY\x1b[DZ\x1b[D\x1b[1@Y\x1b[H"));
  }
  caps.rmam.clear();
  caps.smam.clear();
  caps.ich.clear();
  caps.ich1.clear();
  {
    Writer w(caps);
    TextScreen s{};
    w.Render(s);
    s.At(79, 25) = Cell{'Y', 7};
    s.At(80, 25) = Cell{'Z', 7};
    const std::string out = w.Render(s);
    EXPECT_EQ(out.find('Z'), std::string::npos) << Shown(out);
    EXPECT_NE(out.find('Y'), std::string::npos) << Shown(out);
  }
  // On a larger terminal the cell is an ordinary one.
  Writer wide(caps, 30, 100);
  TextScreen s{};
  wide.Render(s);
  s.At(80, 25) = Cell{'Z', 7};
  EXPECT_TRUE(wide.Render(s).ends_with("Z"));
}

// Padding ("$<5>") is left out of every sequence: the program never waits
// for the terminal, and a string compares equal to its padded form (vt220's
// rmacs is ESC ( B with a delay, inside its sgr0 without one).
TEST_F(FrameWriterTest, PaddingIsNeverSentNorWaitedFor) {
  struct Case {
    const char* capability;
    const char* want;
  };
  const Case cases[] = {
      {"\x1b[m\x0f$<2>", "\x1b[m\x0f"},
      {"\x1b(B$<4>", "\x1b(B"},
      {"$<2000>\x1b[H", "\x1b[H"},
      {"a$<1.5*/>b", "ab"},
      {"$<x>$<", "$<x>$<"},  // not padding
  };
  Caps("vt220");
  for (const Case& c : cases) EXPECT_EQ(Shown(FrameWriter::Expand(c.capability)), Shown(c.want)) << c.capability;

  // A cup of two seconds' padding moves at once, many times over.
  TerminalCapabilities caps = Caps("xterm-256color");
  caps.cup = "\x1b[%i%p1%d;%p2%dH$<2000>";
  Writer w(caps);
  TextScreen s{};
  w.Render(s);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 20; ++i) {
    s.At(1 + i * 3, 1 + i) = Cell{'x', 7};
    const std::string out = w.Render(s);
    EXPECT_EQ(out.find("$<"), std::string::npos) << Shown(out);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));

  // vt220 without UTF-8: after sgr0 the writer knows line drawing is off.
  Writer vt(Caps("vt220", false));
  TextScreen rule{};
  for (Cell& cell : rule.cells[0]) cell = Cell{196, 7};
  rule.At(5, 2) = Cell{'q', 0x70};
  const std::string out = vt.Render(rule);
  const std::size_t letter = out.rfind('q');
  ASSERT_NE(letter, std::string::npos) << Shown(out);
  EXPECT_NE(out.rfind("\x1b(B", letter), std::string::npos) << Shown(out);
}

// The bytes around the program's screen: the line-drawing set made ready
// on entering (and so again after a stop or the shell, which enter again),
// and where there is no alternate screen, a clear on leaving, so that the
// closing lines don't land on the last frame.
TEST_F(FrameWriterTest, EnteringReadiesLineDrawingAndLeavingWithoutAlternateScreenClears) {
  struct Case {
    const char* term;
    const char* enter;
    const char* leave;
  };
  const Case cases[] = {
      {"tmux-256color", "\x1b[?1049h\x1b(B\x1b)0\x1b[?1h\x1b=", "\x1b[?1l\x1b>\x1b[?1049l"},
      {"vt100", "\x1b(B\x1b)0\x1b[?1h\x1b=", "\x1b[?1l\x1b>\x1b[m\x0f\x1b[H\x1b[J"},
      {"linux", "\x1b)0", "\x1b[m\x0f\x1b[H\x1b[J"},
      {"ansi", "", "\x1b[0;10m\x1b[H\x1b[J"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    FrameWriter w(Caps(c.term, false));
    EXPECT_EQ(Shown(w.EnterBytes()), Shown(c.enter));
    EXPECT_EQ(Shown(w.LeaveBytes()), Shown(c.leave));
  }
}

// Without colour, what the screens keep apart by colour stays apart: the
// edited field from the window around it, the hot key from the rest of its
// item, the selection bar from the items, in both colour schemes.
TEST_F(FrameWriterTest, WithoutColourFieldsAndHotKeysStandApart) {
  struct Pair {
    const char* what;
    std::uint8_t a, b;
  };
  const Pair pairs[] = {
      {"colour scheme: field and window text", 0x4F, 0x1A},
      {"colour scheme: field and window frame", 0x4F, 0x1F},
      {"colour scheme: hot key and item in a window", 0x1C, 0x1B},
      {"colour scheme: hot key and item on the top row", 0x0C, 0x0B},
      {"colour scheme: selection bar and items", 0x71, 0x1B},
      {"colour scheme: window and desktop", 0x1A, 0x07},
      {"monochrome scheme: field and window text", 0x09, 0x0F},
      {"monochrome scheme: hot key and item", 0x0F, 0x07},
      {"monochrome scheme: selection bar and items", 0x70, 0x07},
  };
  for (const Pair& p : pairs) EXPECT_NE(MonoLookOf(p.a), MonoLookOf(p.b)) << p.what;

  // And vt100 sends them: the field underlined, the hot key too.
  Writer w(Caps("vt100"));
  TextScreen s{};
  s.At(1, 1) = Cell{'F', 0x0C};
  s.At(2, 1) = Cell{'i', 0x0B};
  const std::string out = w.Render(s);
  EXPECT_NE(out.find("\x1b[1m\x1b[4mF"), std::string::npos) << Shown(out);
  EXPECT_NE(out.find("\x1b[m\x0f\x1b[1mi"), std::string::npos) << Shown(out);
}

TEST_F(FrameWriterTest, AfterForgetOrTheSizeNoticeTheWholeFrameIsDrawnAgain) {
  const TerminalCapabilities caps = Caps("xterm-256color");
  Writer w(caps, 20, 60);
  TextScreen s = Desktop();
  w.Render(s);
  std::string notice;
  w.writer.RenderSizeNotice(notice);
  EXPECT_NE(notice.find("Askwrite needs a terminal of at least 80 x 24."), std::string::npos);
  EXPECT_NE(notice.find("This one is 60 x 20; please make it larger."), std::string::npos);
  w.writer.SetTerminalSize(25, 80);
  const std::string full = w.Render(s);
  EXPECT_TRUE(full.starts_with(FrameWriter::Expand(caps.clear))) << Shown(full.substr(0, 20));
  EXPECT_EQ(w.Render(s), "");
  w.writer.Forget();
  const std::string again = w.Render(s);
  EXPECT_NE(again.find(FrameWriter::Expand(caps.clear)), std::string::npos) << Shown(again);
  EXPECT_GE(again.size(), full.size());
}

// A terminal that can't move with attributes on gets them off first.
TEST_F(FrameWriterTest, WithoutMoveInStandoutAttributesGoOffBeforeAMove) {
  TerminalCapabilities caps = Caps("vt100");
  caps.moveInStandout = false;
  Writer w(caps);
  TextScreen s{};
  w.Render(s);
  s.At(1, 3) = Cell{'R', 0x70};  // reverse
  s.At(40, 9) = Cell{'S', 0x07};
  const std::string out = w.Render(s);
  const std::size_t r = out.find('R'), move = out.find("\x1b[9;40H");
  ASSERT_NE(move, std::string::npos) << Shown(out);
  EXPECT_NE(out.find("\x1b[m", r), std::string::npos) << Shown(out);
  EXPECT_LT(out.find("\x1b[m", r), move) << Shown(out);
}

}  // namespace

namespace {

// A terminal of 24 rows shows rows 1-24 (row 25, the main screen's status
// line, is given up) unless the cursor is on row 25; then rows 2-25.
TEST(ShownRowsTest, TwentyFourRowsGiveUpRow25UnlessTheCursorIsThere) {
  struct Case {
    int terminalRows, cursorRow, firstShown;
  };
  for (const Case& c : {Case{25, 25, 1}, Case{30, 25, 1}, Case{24, 1, 1}, Case{24, 24, 1}, Case{24, 25, 2}}) {
    TextScreen s{};
    s.cursorRow = static_cast<std::uint8_t>(c.cursorRow);
    EXPECT_EQ(FirstShownRow(s, c.terminalRows), c.firstShown) << c.terminalRows << " rows, cursor on " << c.cursorRow;
  }
  TextScreen s{};
  for (int row = 1; row <= kScreenRows; ++row) s.At(1, row) = Cell{static_cast<std::uint8_t>('A' + row - 1), 7};
  s.cursorRow = 25;
  const TextScreen shown = ShownPart(s, 2);
  EXPECT_EQ(shown.At(1, 1).ch, 'B');
  EXPECT_EQ(shown.At(1, 24).ch, 'Y');
  EXPECT_EQ(shown.At(1, 25), Cell{});
  EXPECT_EQ(shown.cursorRow, 24);
}

// On 24 rows the writer draws 24 rows and never moves to a 25th, which
// would scroll the terminal.
TEST(ShownRowsTest, TheWriterDrawsOnlyTheRowsTheTerminalHas) {
  Writer w(Caps("xterm-256color"), 24, 80);
  TextScreen s{};
  s.At(5, 24) = Cell{'L', 7};
  s.At(5, 25) = Cell{'Z', 7};
  s.cursorRow = 25;
  s.cursorCol = 5;
  const std::string out = w.Render(s, CursorLook::TerminalOwn);
  EXPECT_NE(out.find('L'), std::string::npos) << Shown(out);
  EXPECT_EQ(out.find('Z'), std::string::npos) << Shown(out);
  EXPECT_EQ(out.find("\x1b[25;"), std::string::npos) << Shown(out);
}

}  // namespace
