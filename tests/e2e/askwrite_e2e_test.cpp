// The real askwrite binary on a pseudo-terminal, typed at as a terminal
// types and read back through a terminal emulator: glyphs, colours, keys
// and every way out.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "terminal_session.h"

namespace {

std::string askwriteBinary;

// ANSI palette indexes of the DOS colours the screens use.
constexpr int kAnsiWhite = 15, kAnsiMagenta = 5, kAnsiBlack = 0, kAnsiLightGrey = 7,
              kAnsiLightCyan = 14, kAnsiLightGreen = 10, kAnsiBlue = 4;

const char* kThankYou = "■■■ Thank you for using Askwrite! ■■■";
const char* kPressAnyKey = "■ press any key to continue ■";

struct E2eTest : ::testing::Test {
  // Starts the program and waits for the title screen.
  void StartAtTitle(TerminalSession& s) {
    ASSERT_TRUE(s.WaitFor([&] { return s.RowText(19).find(kPressAnyKey) != std::string::npos; }))
        << s.Dump();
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
      {"Home (keypad mode)", "\x1bOH", 2},     {"Home (normal mode)", "\x1b[H", 2},
      {"Home (vt220)", "\x1b[1~", 2},          {"End (keypad mode)", "\x1bOF", 76},
      {"End (normal mode)", "\x1b[F", 76},     {"End (vt220)", "\x1b[4~", 76},
      {"Shift-Tab", "\x1b[Z", 2},              {"Left", "\x1bOD", 2},
      {"Right", "\x1b[C", 31},                 {"Tab", "\t", 31},
      {"Esc alone", "\x1b", 61},               {"Up beeps, no move", "\x1b[A", 16},
      {"F1 beeps, no move", "\x1bOP", 16},     {"Ctrl-PgUp beeps, no move", "\x1b[5;5~", 16},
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

TEST_F(E2eTest, QuitLeavesTheClosingLinesOnTheNormalScreen) {
  TerminalSession s(askwriteBinary);
  StartAtMainMenu(s);
  s.Send("\x1b");
  ASSERT_TRUE(WaitSelected(s, 61));
  s.Send("\x1b");
  EXPECT_EQ(s.WaitExit(), 0);
  EXPECT_FALSE(s.altScreen());
  EXPECT_TRUE(s.cursorVisible());
  bool found = false;
  for (int row = 1; row <= 25; ++row) found = found || s.RowText(row).find(kThankYou) != std::string::npos;
  EXPECT_TRUE(found) << s.Dump();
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

TEST_F(E2eTest, ATooSmallTerminalShowsANoticeUntilItIsBigEnough) {
  SessionOptions small;
  small.rows = 20;
  small.cols = 60;
  TerminalSession s(askwriteBinary, small);
  ASSERT_TRUE(s.WaitFor([&] { return s.Dump().find("at least 80 x 25") != std::string::npos; })) << s.Dump();
  EXPECT_NE(s.Dump().find("60 x 20"), std::string::npos) << s.Dump();
  s.Resize(25, 80);
  StartAtTitle(s);
  EXPECT_EQ(s.Text(5, 10, 1), "╔");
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
  for (const Case& c : {Case{"dumb", "TERM=dumb"}, Case{"no-such-terminal", "TERM=no-such-terminal"},
                        Case{"", "TERM is not set"}}) {
    SessionOptions options;
    options.term = c.term;
    TerminalSession s(askwriteBinary, options);
    EXPECT_EQ(s.WaitExit(), 1) << c.term;
    EXPECT_NE(s.Dump().find(c.says), std::string::npos) << c.term << "\n" << s.Dump();
    EXPECT_FALSE(s.altScreen());
  }
}

TEST(E2eNoTerminal, StandardInputNotATerminalGetsAOneLineMessage) {
  int errPipe[2];
  ASSERT_EQ(pipe(errPipe), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    std::freopen("/dev/null", "r", stdin);
    std::freopen("/dev/null", "w", stdout);
    dup2(errPipe[1], 2);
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
  EXPECT_EQ(err, "askwrite: standard input and output must be a terminal\n");
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s path/to/askwrite\n", argv[0]);
    return 2;
  }
  askwriteBinary = std::filesystem::absolute(argv[1]).string();
  return RUN_ALL_TESTS();
}
