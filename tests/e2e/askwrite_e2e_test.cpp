// The real askwrite binary on a pseudo-terminal, typed at as a terminal
// types and read back through a terminal emulator: glyphs, colours, keys
// and every way out.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>

#include <vterm.h>

#include "e2e_main.h"
#include "terminal_session.h"

namespace {

// ANSI palette indexes of the DOS colours the screens use.
constexpr int kAnsiWhite = 15, kAnsiMagenta = 5, kAnsiBlack = 0, kAnsiLightGrey = 7, kAnsiLightCyan = 14,
              kAnsiLightGreen = 10, kAnsiBlue = 4;

const char* kThankYou = "■■■ Thank you for using Askwrite! ■■■";
const char* kPressAnyKey = "■ press any key to continue ■";

struct E2eTest : ::testing::Test {
  // Starts the program and waits for the title screen.
  void StartAtTitle(TerminalSession& s) {
    ASSERT_TRUE(s.WaitFor([&] { return s.RowText(19).find(kPressAnyKey) != std::string::npos; })) << s.Dump();
  }
  // From the title screen to the main menu.
  void StartAtMainMenu(TerminalSession& s) {
    StartAtTitle(s);
    s.Send(" ");
    ASSERT_TRUE(s.WaitForText(1, 2, "Setup")) << s.Dump();
    ASSERT_TRUE(s.WaitForText(25, 2, "Askwrite 2.0")) << s.Dump();
  }
  // The menu item that shows the selection colours (background light grey).
  static int SelectedColumn(const TerminalSession& s) {
    for (int col : {2, 16, 31, 46, 61, 76})
      if (s.Colours(1, col).bg == kAnsiLightGrey) return col;
    return 0;
  }
  bool WaitSelected(TerminalSession& s, int col) {
    return s.WaitFor([&] { return SelectedColumn(s) == col; }, 3000);
  }
};

TEST_F(E2eTest, TitleScreenShowsItsFrameGlyphsInWhiteOnMagenta) {
  TerminalSession s(askwriteBinary);
  StartAtTitle(s);
  EXPECT_TRUE(s.altScreen());
  EXPECT_TRUE(s.WaitFor([&] { return !s.cursorVisible(); }));
  struct Corner {
    int row, col;
    const char* glyph;
  };
  for (const Corner& c : {Corner{5, 10, "╔"}, Corner{5, 70, "╗"}, Corner{17, 10, "╚"}, Corner{17, 70, "╝"},
                          Corner{5, 40, "═"}, Corner{10, 10, "║"}}) {
    EXPECT_EQ(s.Text(c.row, c.col, 1), c.glyph) << c.row << "," << c.col;
    EXPECT_EQ(s.Colours(c.row, c.col).fg, kAnsiWhite) << c.row << "," << c.col;
    EXPECT_EQ(s.Colours(c.row, c.col).bg, kAnsiMagenta) << c.row << "," << c.col;
  }
  EXPECT_EQ(s.Text(7, 29, 23), "A s k w r i t e   2 . 0") << s.Dump();
  EXPECT_EQ(s.Colours(7, 29).fg, kAnsiLightCyan);
  EXPECT_EQ(s.Colours(7, 29).bg, kAnsiBlack);
  // Light grey on black is written out too, not left to the terminal's
  // default colours.
  const int press = static_cast<int>(s.RowText(19).find("press")) + 1;
  EXPECT_EQ(s.Colours(19, press).fg, kAnsiLightGrey);
  EXPECT_EQ(s.Colours(19, press).bg, kAnsiBlack);
}

// The frame's white on magenta on each kind of terminal: 16 colours, 8
// colours (bright as bold, only 64 colour pairs) and none (reverse video).
TEST_F(E2eTest, TitleFrameColoursOnEachKindOfTerminal) {
  struct Case {
    const char* term;
    CellColours frame;
    CellColours text;  // light cyan on black
  };
  const Case cases[] = {
      {"xterm-256color",
       {kAnsiWhite, kAnsiMagenta, false, false, false},
       {kAnsiLightCyan, kAnsiBlack, false, false, false}},
      {"xterm", {kAnsiLightGrey, kAnsiMagenta, true, false, false}, {6, kAnsiBlack, true, false, false}},
      {"vt100", {-1, -1, true, false, true}, {-1, -1, true, false, false}},
  };
  for (const Case& c : cases) {
    SessionOptions options;
    options.term = c.term;
    TerminalSession s(askwriteBinary, options);
    StartAtTitle(s);
    for (auto [cell, want] : {std::pair{std::pair{5, 10}, c.frame}, std::pair{std::pair{7, 29}, c.text}}) {
      const CellColours got = s.Colours(cell.first, cell.second);
      EXPECT_EQ(got.fg, want.fg) << c.term << " " << cell.first << "," << cell.second;
      EXPECT_EQ(got.bg, want.bg) << c.term << " " << cell.first << "," << cell.second;
      EXPECT_EQ(got.bold, want.bold) << c.term << " " << cell.first << "," << cell.second;
      EXPECT_EQ(got.reverse, want.reverse) << c.term << " " << cell.first << "," << cell.second;
    }
  }
}

TEST_F(E2eTest, HelpShowsTheArrowGlyphsAndEscRefillsTheShade) {
  TerminalSession s(askwriteBinary);
  StartAtMainMenu(s);
  EXPECT_EQ(s.Text(3, 1, 3), "░░░");
  EXPECT_EQ(s.Colours(25, 2).fg, kAnsiLightGreen);
  EXPECT_EQ(s.Colours(25, 2).bg, kAnsiBlue);
  s.Send("h\r");
  ASSERT_TRUE(s.WaitForText(8, 25, "↑↓→←")) << s.Dump();
  EXPECT_EQ(s.Text(4, 3, 1), "╒");
  s.Send("\x1b");
  std::string shade;
  for (int i = 0; i < 76; ++i) shade += "░";
  ASSERT_TRUE(s.WaitFor([&] {
    for (int row = 4; row <= 18; ++row)
      if (s.Text(row, 3, 76) != shade) return false;
    return true;
  })) << s.Dump();
}

// Keys as xterm sends them, in both cursor-key modes, each moving the main
// menu's selection from Filename (column 16).
TEST_F(E2eTest, ExtendedKeysArriveAsTheirPcCodes) {
  struct Case {
    const char* name;
    const char* bytes;
    int selectedCol;
  };
  const Case cases[] = {
      {"Home (keypad mode)", "\x1bOH", 2},
      {"Home (normal mode)", "\x1b[H", 2},
      {"Home (vt220)", "\x1b[1~", 2},
      {"End (keypad mode)", "\x1bOF", 76},
      {"End (normal mode)", "\x1b[F", 76},
      {"End (vt220)", "\x1b[4~", 76},
      {"Shift-Tab", "\x1b[Z", 2},
      {"Left", "\x1bOD", 2},
      {"Right", "\x1b[C", 31},
      {"Tab", "\t", 31},
      {"Esc alone", "\x1b", 61},
      {"Up beeps, no move", "\x1b[A", 16},
      {"F1 beeps, no move", "\x1bOP", 16},
      {"Ctrl-PgUp beeps, no move", "\x1b[5;5~", 16},
  };
  TerminalSession s(askwriteBinary);
  StartAtMainMenu(s);
  for (const Case& c : cases) {
    s.Send("f");
    ASSERT_TRUE(WaitSelected(s, 16)) << c.name << "\n" << s.Dump();
    const std::size_t before = s.output().size();
    s.Send(c.bytes);
    // A key that only beeps changes nothing on the screen: wait for the bell.
    if (c.selectedCol == 16)
      EXPECT_TRUE(s.WaitForRaw("\a", before)) << c.name;
    else
      EXPECT_TRUE(WaitSelected(s, c.selectedCol)) << c.name << "\n" << s.Dump();
  }
}

// REP only where the terminal has said it is one that repeats every glyph:
// the program asks with its first frame, waits for nothing, and takes the
// answer out of the keys (no beep, the menu unmoved). A full repaint (a
// resize) then sends the desktop's shade once per run and repeats it; with
// no answer, or another name, it sends no REP at all.
TEST_F(E2eTest, RepeatOnlyAfterTheTerminalSaysItRepeatsEveryGlyph) {
  struct Case {
    const char* answer;
    bool repeat;
  };
  for (const Case& c : {Case{"", false}, Case{"XTerm(390)", true}, Case{"tmux 3.3a", false}}) {
    SCOPED_TRACE(c.answer);
    SessionOptions options;
    options.versionAnswer = c.answer;
    TerminalSession s(askwriteBinary, options);
    StartAtTitle(s);
    EXPECT_NE(s.output().find("\x1b[>0q"), std::string::npos);
    s.Send(" ");
    ASSERT_TRUE(s.WaitForRaw("Setup", 0)) << s.Dump();
    const std::size_t from = s.output().size();
    s.Resize(30, 100);
    s.Resize(25, 80);
    ASSERT_TRUE(s.WaitFor([&] {
      return s.output().find("RA/QBBS Questionnaire Generator", from) != std::string::npos;
    })) << s.Dump();
    const std::string repaint = s.output().substr(from);
    const bool repeated = repaint.find("\u2591\x1b[") != std::string::npos &&
                          std::regex_search(repaint, std::regex("\u2591\x1b\\[[0-9]+b"));
    EXPECT_EQ(repeated, c.repeat);
    EXPECT_EQ(std::regex_search(s.output(), std::regex("\x1b\\[[0-9]+b")), c.repeat);
    EXPECT_EQ(s.output().find('\a'), std::string::npos) << "the answer was taken for a key";
    s.Send("Q\r");
    EXPECT_EQ(s.WaitExit(), 0) << s.Dump();
  }
}

TEST_F(E2eTest, QuitLeavesTheClosingLinesOnTheNormalScreen) {
  TerminalSession s(askwriteBinary);
  StartAtMainMenu(s);
  s.Send("\x1b");
  ASSERT_TRUE(WaitSelected(s, 61));
  s.Send("\x1b");
  EXPECT_EQ(s.WaitExit(), 0);
  EXPECT_FALSE(s.altScreen());
  EXPECT_TRUE(s.cursorVisible());
  int row = 1;
  while (row <= 25 && s.RowText(row).find(kThankYou) == std::string::npos) ++row;
  ASSERT_LE(row, 25) << s.Dump();
  // Written after the alternate screen was left, in the exit screen's
  // colours: on black, not on the terminal's own background, also in the
  // blanks between the words and on the lines below.
  EXPECT_EQ(s.Colours(row, 23).fg, kAnsiLightGreen) << s.Dump();
  for (const auto& [r, c] : {std::pair(row, 23), std::pair(row, 24), std::pair(row + 1, 40), std::pair(row + 2, 40)})
    EXPECT_EQ(s.Colours(r, c).bg, kAnsiBlack) << r << "," << c << "\n" << s.Dump();
}

// After a Save, below the closing lines on the normal screen, a line per
// file written names its DOS path and its host path.
TEST_F(E2eTest, SaveNamesTheFilesWrittenBelowTheClosingLines) {
  char drive[] = "/tmp/askwrite-e2e-drive-XXXXXX";
  ASSERT_NE(::mkdtemp(drive), nullptr);
  std::filesystem::create_directories(std::filesystem::path(drive) / "RA" / "ASKWRITE");
  SessionOptions options;
  options.env = {{"ASKWRITE_DRIVE_C", drive}};
  {
    TerminalSession s(askwriteBinary, options);
    StartAtMainMenu(s);
    s.Send("E\r");
    ASSERT_TRUE(s.WaitForText(1, 19, "More")) << s.Dump();
    s.Send("S\r");
    EXPECT_EQ(s.WaitExit(), 0) << s.Dump();
    EXPECT_FALSE(s.altScreen());
    // The lines are longer than the terminal is wide and wrap.
    std::string screen = s.Dump();
    std::erase(screen, '\n');
    const std::size_t thanks = screen.find(kThankYou);
    const std::size_t svy = screen.find(std::string("askwrite: wrote C:\\RA\\ASKWRITE\\FILENAME.SVY (") + drive +
                                        "/RA/ASKWRITE/FILENAME.SVY)");
    const std::size_t qa =
        screen.find(std::string("askwrite: wrote C:\\RA\\FILENAME.Q-A (") + drive + "/RA/FILENAME.Q-A)");
    ASSERT_NE(thanks, std::string::npos) << screen;
    EXPECT_NE(svy, std::string::npos) << screen;
    EXPECT_NE(qa, std::string::npos) << screen;
    EXPECT_LT(thanks, svy);
    EXPECT_LT(svy, qa);
  }
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(drive) / "RA" / "FILENAME.Q-A"));
  std::filesystem::remove_all(drive);
}

// Each way out restores the terminal and ends with its exit code.
TEST_F(E2eTest, WaysOutRestoreTheTerminal) {
  struct Case {
    const char* name;
    std::function<void(TerminalSession&)> act;
    int exitCode;
    const char* shown;  // on the normal screen afterwards, or empty
  };
  const Case cases[] = {
      {"Ctrl-C", [](TerminalSession& s) { s.Send("\x03"); }, 255, "^C"},
      {"SIGINT", [](TerminalSession& s) { kill(s.pid(), SIGINT); }, 255, "^C"},
      {"SIGTERM", [](TerminalSession& s) { kill(s.pid(), SIGTERM); }, 128 + SIGTERM, ""},
      {"SIGHUP", [](TerminalSession& s) { kill(s.pid(), SIGHUP); }, 128 + SIGHUP, ""},
      {"SIGSEGV", [](TerminalSession& s) { kill(s.pid(), SIGSEGV); }, 128 + SIGSEGV, ""},
      {"SIGQUIT", [](TerminalSession& s) { kill(s.pid(), SIGQUIT); }, 128 + SIGQUIT, ""},
  };
  for (const Case& c : cases) {
    TerminalSession s(askwriteBinary);
    StartAtMainMenu(s);
    c.act(s);
    EXPECT_EQ(s.WaitExit(), c.exitCode) << c.name;
    EXPECT_FALSE(s.altScreen()) << c.name;
    EXPECT_TRUE(s.cursorVisible()) << c.name;
    if (*c.shown) {
      EXPECT_NE(s.Dump().find(c.shown), std::string::npos) << c.name << "\n" << s.Dump();
    }
  }
}

TEST_F(E2eTest, ATerminalThatGoesAwayEndsTheRunAsAHangup) {
  TerminalSession s(askwriteBinary);
  StartAtMainMenu(s);
  EXPECT_EQ(s.HangUp(), 128 + SIGHUP);
}

TEST_F(E2eTest, ATooSmallTerminalShowsANoticeUntilItIsBigEnough) {
  SessionOptions small;
  small.rows = 20;
  small.cols = 60;
  TerminalSession s(askwriteBinary, small);
  ASSERT_TRUE(s.WaitFor([&] {
    const std::string shown = s.Dump();
    return shown.find("needs a terminal of at least 80 x 24") != std::string::npos &&
           shown.find("This one is 60 x 20") != std::string::npos;
  })) << s.Dump();
  s.Resize(25, 80);
  StartAtTitle(s);
  EXPECT_EQ(s.Text(5, 10, 1), "╔");
}

// The size most terminals open at: every screen runs in 24 of the 25 rows.
// The main screen gives up its status line; menus, windows, fields and the
// cursor stay where they are. A resize to 25 rows and back redraws.
TEST_F(E2eTest, AWholeRunWorksOnAn80By24Terminal) {
  OwnDir drive("askwrite-24");
  std::filesystem::create_directories(drive.path / "RA" / "ASKWRITE");
  SessionOptions options;
  options.rows = 24;
  options.env = {{"ASKWRITE_DRIVE_C", drive.path.string()}};
  TerminalSession s(askwriteBinary, options);
  StartAtTitle(s);
  EXPECT_EQ(s.Text(5, 10, 1), "╔");
  s.Send(" ");
  ASSERT_TRUE(s.WaitForText(1, 2, "Setup")) << s.Dump();
  ASSERT_TRUE(s.WaitForText(24, 1, "───")) << s.Dump();
  EXPECT_EQ(s.Text(2, 1, 1), "═");

  // Setup's window, and back.
  s.Send("\r");
  ASSERT_TRUE(s.WaitFor([&] { return s.Text(5, 5, 1) != "░"; })) << s.Dump();
  s.Send("\x1b");
  ASSERT_TRUE(s.WaitForText(5, 5, "░")) << s.Dump();

  // Question-entry mode, a question typed with the cursor on its field.
  s.Send("E\r");
  ASSERT_TRUE(s.WaitForText(1, 58, "Save")) << s.Dump();
  s.Send("E\r\x1bOH\rWhat is your name");
  ASSERT_TRUE(s.WaitFor([&] { return s.Dump().find("What is your name") != std::string::npos; })) << s.Dump();
  EXPECT_TRUE(s.cursorVisible());
  const auto [row, col] = s.cursorPosition();
  EXPECT_EQ(s.Text(row, col - 4, 4), "name") << s.Dump();
  s.Send("?\r\x1bOB\rName\r\x1bOB\r20\r\x1b");
  ASSERT_TRUE(s.WaitForText(6, 3, "░")) << s.Dump();

  // The preview asks the question on screen as the board would.
  s.Send("O\r");
  ASSERT_TRUE(s.WaitFor([&] { return s.Dump().find("What is your name?") != std::string::npos; })) << s.Dump();
  s.Send("Sam\r");
  ASSERT_TRUE(s.WaitFor([&] { return s.Dump().find("Sam") != std::string::npos; })) << s.Dump();

  // 25 rows show the status line; 24 give it up again.
  s.Resize(25, 80);
  ASSERT_TRUE(s.WaitForText(25, 2, "Askwrite 2.0")) << s.Dump();
  s.Resize(24, 80);
  ASSERT_TRUE(s.WaitForText(24, 1, "─")) << s.Dump();
  EXPECT_NE(s.Dump().find("Sam"), std::string::npos) << s.Dump();
  EXPECT_EQ(s.Dump().find("Askwrite 2.0"), std::string::npos) << s.Dump();
}

TEST_F(E2eTest, WithoutAUtf8LocaleTheFrameUsesLineDrawingLookAlikes) {
  SessionOptions c;
  c.lang = "C";
  TerminalSession s(askwriteBinary, c);
  ASSERT_TRUE(s.WaitFor([&] { return s.RowText(19).find("press any key to continue") != std::string::npos; }))
      << s.Dump();
  // The terminal's line-drawing set shows single lines for the double ones.
  EXPECT_EQ(s.Text(5, 10, 1), "┌");
  EXPECT_EQ(s.Text(5, 40, 1), "─");
  EXPECT_EQ(s.Text(10, 10, 1), "│");
}

// The program refuses to start where it cannot draw, with one line and
// exit code 1.
TEST_F(E2eTest, UnusableTerminalsGetAOneLineMessage) {
  struct Case {
    const char* term;
    const char* says;
  };
  for (const Case& c :
       {Case{"dumb", "TERM=dumb"}, Case{"no-such-terminal", "TERM=no-such-terminal"}, Case{"", "TERM is not set"}}) {
    SessionOptions options;
    options.term = c.term;
    TerminalSession s(askwriteBinary, options);
    EXPECT_EQ(s.WaitExit(), 1) << c.term;
    EXPECT_NE(s.Dump().find(c.says), std::string::npos) << c.term << "\n" << s.Dump();
    EXPECT_FALSE(s.altScreen());
  }
}

// Without a terminal the one line names TERM too, its control bytes shown
// as escapes.
TEST(E2eNoTerminal, StandardInputNotATerminalGetsAOneLineMessage) {
  struct Case {
    const char* term;  // nullptr: unset
    const char* says;
  };
  const Case cases[] = {
      {"xterm-256color", "askwrite: standard input and output must be a terminal (TERM=xterm-256color)\n"},
      {nullptr, "askwrite: standard input and output must be a terminal (TERM is not set)\n"},
      {"\x1b]0;PWNED\x07", "askwrite: standard input and output must be a terminal (TERM=\\x1b]0;PWNED\\x07)\n"},
  };
  for (const Case& c : cases) {
    int errPipe[2];
    ASSERT_EQ(pipe(errPipe), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      if (std::freopen("/dev/null", "r", stdin) == nullptr || std::freopen("/dev/null", "w", stdout) == nullptr)
        _exit(127);
      dup2(errPipe[1], 2);
      if (c.term)
        setenv("TERM", c.term, 1);
      else
        unsetenv("TERM");
      execl(askwriteBinary.c_str(), askwriteBinary.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(errPipe[1]);
    std::string err;
    char buffer[256];
    ssize_t n;
    while ((n = read(errPipe[0], buffer, sizeof buffer)) > 0) err.append(buffer, static_cast<std::size_t>(n));
    close(errPipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(err, c.says);
  }
}

// What the backend delivers for what each terminal sends, including the
// keys whose codes it looks up in terminfo at run time (Ctrl-PgUp is kPRV5,
// with a different key code under each TERM) and the sequences it teaches
// the library where terminfo lacks them.
TEST(E2eKeys, TerminalSequencesArriveAsPcKeyBytes) {
  struct Case {
    const char* term;
    const char* name;
    const char* bytes;
    const char* delivered;  // "key <ch> <scan>"
  };
  const Case cases[] = {
      {"xterm-256color", "Enter", "\r", "key 13 0"},
      {"xterm-256color", "Esc", "\x1b", "key 27 0"},
      {"xterm-256color", "Backspace as ^?", "\x7f", "key 8 0"},
      {"xterm-256color", "Backspace as ^H", "\x08", "key 8 0"},
      {"xterm-256color", "Tab", "\t", "key 9 0"},
      {"xterm-256color", "Ctrl-X", "\x18", "key 24 0"},
      {"xterm-256color", "Ctrl-S is a plain byte", "\x13", "key 19 0"},
      {"xterm-256color", "Ctrl-Z is a plain byte", "\x1a", "key 26 0"},
      {"xterm-256color", "Ctrl-@", std::string_view("\0", 1).data(), "key 0 3"},
      {"xterm-256color", "printable", "~", "key 126 0"},
      {"xterm-256color", "e acute typed in UTF-8", "\xc3\xa9", "key 130 0"},
      {"xterm-256color", "Shift-Tab", "\x1b[Z", "key 0 15"},
      {"xterm-256color", "F1", "\x1bOP", "key 0 59"},
      {"xterm-256color", "F1 (vt220)", "\x1b[11~", "key 0 59"},
      {"xterm-256color", "F2", "\x1bOQ", "key 0 60"},
      {"xterm-256color", "F2 (linux console)", "\x1b[[B", "key 0 60"},
      {"xterm-256color", "F5", "\x1b[15~", "key 0 63"},
      {"xterm-256color", "Home", "\x1bOH", "key 0 71"},
      {"xterm-256color", "Home (tmux)", "\x1b[1~", "key 0 71"},
      {"xterm-256color", "Home (rxvt)", "\x1b[7~", "key 0 71"},
      {"xterm-256color", "End (tmux)", "\x1b[4~", "key 0 79"},
      {"xterm-256color", "End (rxvt)", "\x1b[8~", "key 0 79"},
      {"xterm-256color", "Up", "\x1bOA", "key 0 72"},
      {"xterm-256color", "Down", "\x1bOB", "key 0 80"},
      {"xterm-256color", "Down (normal cursor mode)", "\x1b[B", "key 0 80"},
      {"xterm-256color", "Left (normal cursor mode)", "\x1b[D", "key 0 75"},
      {"xterm-256color", "PgUp", "\x1b[5~", "key 0 73"},
      {"xterm-256color", "PgDn", "\x1b[6~", "key 0 81"},
      {"xterm-256color", "Insert", "\x1b[2~", "key 0 82"},
      {"xterm-256color", "Delete", "\x1b[3~", "key 0 83"},
      {"xterm-256color", "Ctrl-PgUp", "\x1b[5;5~", "key 0 132"},
      {"xterm-256color", "Ctrl-PgDn", "\x1b[6;5~", "key 0 118"},
      {"xterm-256color", "Ctrl-PgUp (rxvt)", "\x1b[5^", "key 0 132"},
      {"xterm-256color", "Ctrl-PgDn (rxvt)", "\x1b[6^", "key 0 118"},
      {"screen", "Home", "\x1b[1~", "key 0 71"},
      {"screen", "Ctrl-PgUp", "\x1b[5;5~", "key 0 132"},
      {"screen", "Ctrl-PgDn", "\x1b[6;5~", "key 0 118"},
      {"xterm", "Ctrl-PgUp", "\x1b[5;5~", "key 0 132"},
      {"xterm", "End", "\x1bOF", "key 0 79"},
      {"linux", "F1", "\x1b[[A", "key 0 59"},
      {"linux", "Home", "\x1b[1~", "key 0 71"},
  };
  std::string term;
  std::unique_ptr<TerminalSession> s;
  auto shown = [&] {
    std::string text = s->Text(1, 1, 20);
    return text.erase(text.find_last_not_of(' ') + 1);
  };
  for (const Case& c : cases) {
    if (c.term != term) {
      term = c.term;
      SessionOptions options;
      options.term = term;
      options.writeConfig = false;
      options.env = {{"PROBE_ECHO", "1"}};
      s = std::make_unique<TerminalSession>(probeBinary, options);
    }
    // A plain key first, so each case starts from a known row 1.
    s->Send("a");
    ASSERT_TRUE(s->WaitFor([&] { return shown() == "key 97 0"; })) << term << "\n" << s->Dump();
    s->Send(std::string_view(c.bytes, *c.bytes ? std::strlen(c.bytes) : 1));
    s->WaitFor([&] { return shown() == c.delivered; }, 2000);
    EXPECT_EQ(shown(), c.delivered) << term << " " << c.name;
  }
}

struct ProbeTest : ::testing::Test {
  std::unique_ptr<TerminalSession> Start(std::vector<std::pair<std::string, std::string>> env = {}) {
    SessionOptions options;
    options.writeConfig = false;
    options.env = std::move(env);
    options.env.emplace_back("PROBE_ECHO", "1");
    auto s = std::make_unique<TerminalSession>(probeBinary, options);
    EXPECT_TRUE(s->WaitFor([&] { return s->Text(25, 80, 1) == "░"; })) << s->Dump();
    return s;
  }
  static std::string Shown(const TerminalSession& s) {
    std::string text = s.Text(1, 1, 20);
    return text.erase(text.find_last_not_of(' ') + 1);
  }
};

// Hidden, the editing shape (a steady underline at the cursor), the
// terminal's own; and the terminal's own again after the program ends.
TEST_F(ProbeTest, CursorShapesReachTheTerminal) {
  auto s = Start();
  struct Step {
    const char* key;
    bool visible;
    int shape;
  };
  for (const Step& step :
       {Step{"e", true, VTERM_PROP_CURSORSHAPE_UNDERLINE}, Step{"h", false, 0},
        Step{"e", true, VTERM_PROP_CURSORSHAPE_UNDERLINE}, Step{"r", true, VTERM_PROP_CURSORSHAPE_BLOCK},
        Step{"e", true, VTERM_PROP_CURSORSHAPE_UNDERLINE}}) {
    s->Send(step.key);
    EXPECT_TRUE(s->WaitFor([&] {
      return s->cursorVisible() == step.visible && (!step.visible || s->cursorShape() == step.shape);
    })) << step.key;
    if (step.visible && *step.key == 'e') {
      EXPECT_EQ(s->cursorPosition(), std::make_pair(3, 5));
    }
  }
  s->Send("\x03");
  EXPECT_EQ(s->WaitExit(), 255);
  EXPECT_TRUE(s->cursorVisible());
  EXPECT_EQ(s->cursorShape(), VTERM_PROP_CURSORSHAPE_BLOCK);
}

// A child gets the normal screen and the terminal's normal modes, then the
// cells come back. A program that cannot start is reported.
TEST_F(ProbeTest, ChildProgramsGetTheTerminalAndGiveItBack) {
  auto s = Start({{"PROBE_CHILD", "/bin/sh"}, {"PS1", "ready> "}});
  auto prompts = [&] {
    const std::string shown = s->Dump();
    int n = 0;
    for (std::size_t at = shown.find("ready>"); at != std::string::npos; at = shown.find("ready>", at + 1)) ++n;
    return n;
  };
  s->Send("c");
  ASSERT_TRUE(s->WaitFor([&] { return !s->altScreen() && prompts() == 1; })) << s->Dump();
  // Ctrl-C belongs to the child now: the shell gives a new prompt and the
  // probe waits on.
  s->Send("\x03");
  ASSERT_TRUE(s->WaitFor([&] { return prompts() == 2; })) << s->Dump();
  s->Send("echo shell-$((6*7))\r");
  ASSERT_TRUE(s->WaitFor([&] { return s->Dump().find("shell-42") != std::string::npos; })) << s->Dump();
  s->Send("exit\r");
  ASSERT_TRUE(s->WaitFor([&] { return s->altScreen() && Shown(*s) == "key 99 0 child 1"; })) << s->Dump();
  EXPECT_TRUE(s->WaitFor([&] { return s->Text(25, 80, 1) == "░" && s->Text(2, 1, 1) == "░"; })) << s->Dump();
  s->Send("a");
  EXPECT_TRUE(s->WaitFor([&] { return Shown(*s) == "key 97 0"; })) << s->Dump();
}

// Without the hangup signal, the key read itself notices that the terminal
// has gone, and the run ends as for a hangup instead of spinning.
TEST_F(ProbeTest, AKeyReadOnAVanishedTerminalEndsTheRun) {
  auto s = Start({{"PROBE_NO_HUP", "1"}});
  EXPECT_EQ(s->HangUp(), 128 + SIGHUP);
}

// The message goes out after the alternate screen is left, so it stays.
TEST_F(ProbeTest, AFatalErrorIsPrintedAfterTheTerminalIsRestored) {
  auto s = Start();
  s->Send("F");
  EXPECT_EQ(s->WaitExit(), 5);
  EXPECT_FALSE(s->altScreen());
  EXPECT_EQ(s->RowText(1), "probe: cannot write PROBE.DAT: No space left on device") << s->Dump();
}

TEST_F(ProbeTest, AChildThatCannotStartIsReported) {
  auto s = Start({{"PROBE_CHILD", "/nonexistent/program"}});
  s->Send("c");
  EXPECT_TRUE(s->WaitFor([&] { return s->altScreen() && Shown(*s) == "key 99 0 child 0"; })) << s->Dump();
}

}  // namespace
