// The real askwrite binary on a pseudo-terminal: how it waits, what each
// signal does to the terminal, the child it starts, and what it prints
// about the terminal it was given.

#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "e2e_main.h"
#include "terminal_session.h"

namespace fs = std::filesystem;

namespace {

const char* kPressAnyKey = "press any key to continue";

SessionOptions WithDriveC(const fs::path& drive) {
  fs::create_directories(drive / "RA" / "ASKWRITE");
  SessionOptions options;
  options.env.push_back({"ASKWRITE_DRIVE_C", drive.string()});
  return options;
}

std::string Script(const fs::path& dir, const std::string& name, const std::string& body) {
  const fs::path script = dir / name;
  std::ofstream(script) << "#!/bin/bash\n" << body << "\n";
  fs::permissions(script, fs::perms::owner_all);
  return script.string();
}

void StartAtMainMenu(TerminalSession& s) {
  ASSERT_TRUE(s.WaitFor([&] { return s.RowText(19).find(kPressAnyKey) != std::string::npos; })) << s.Dump();
  s.Send(" ");
  ASSERT_TRUE(s.WaitForText(1, 2, "Setup")) << s.Dump();
  ASSERT_TRUE(s.WaitForText(25, 2, "Askwrite 2.0")) << s.Dump();
}

bool Shows(const TerminalSession& s, const std::string& text) { return s.Dump().find(text) != std::string::npos; }

// A field of /proc/PID/status, such as voluntary_ctxt_switches.
long StatusField(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  return -1;
}

// The state letter of /proc/PID/stat (R, S, T, ...).
char ProcessState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() ? text[close + 2] : '?';
}

pid_t FirstChild(pid_t pid) {
  std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  long child = -1;
  children >> child;
  return static_cast<pid_t>(child);
}

// The program under a shell with job control: when the program stops, the
// shell prints "stopped" and its status, and a line typed after that
// continues it in the foreground.
std::string JobShell(const fs::path& dir) {
  return Script(dir, "job.sh", "set -m\n'" + askwriteBinary + "'\necho \"stopped $?\"\nread line\nfg\n");
}

// Waits for the shell's child, the program, and takes it to its main menu.
void StartUnderJobShell(TerminalSession& s, pid_t& program) {
  ASSERT_TRUE(s.WaitFor([&] { return (program = FirstChild(s.pid())) > 0; }));
  StartAtMainMenu(s);
}

// Waiting for a key, the program sleeps: nothing wakes it while nothing
// happens. (A wait with a timeout wakes up again and again.)
TEST(TerminalWaitTest, AnIdleWaitForAKeyNeverWakesUp) {
  TerminalSession s(askwriteBinary);
  StartAtMainMenu(s);
  // Settled in the wait: asleep, with the frame out.
  for (int i = 0; i < 100 && ProcessState(s.pid()) != 'S'; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(ProcessState(s.pid()), 'S');
  const long before = StatusField(s.pid(), "voluntary_ctxt_switches");
  ASSERT_GE(before, 0);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const long after = StatusField(s.pid(), "voluntary_ctxt_switches");
  EXPECT_EQ(after - before, 0) << "wake-ups in one idle second";
  // And it still answers at once.
  s.Send("f");
  EXPECT_TRUE(s.WaitFor([&] { return s.Colours(1, 16).bg == 7; })) << s.Dump();
}

// Signals whose default ends the process: the terminal is given back first,
// then the process ends as the signal would have ended it.
TEST(TerminalSignalTest, EndingSignalsRestoreTheTerminalAndEndAsTheSignal) {
  for (int sig : {SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGTRAP, SIGSYS, SIGXCPU, SIGRTMIN}) {
    SCOPED_TRACE(sig);
    TerminalSession s(askwriteBinary);
    StartAtMainMenu(s);
    ASSERT_TRUE(s.altScreen());
    ASSERT_FALSE(s.cursorVisible());
    ::kill(s.pid(), sig);
    EXPECT_EQ(s.WaitExit(), 128 + sig);
    EXPECT_FALSE(s.altScreen());
    EXPECT_TRUE(s.cursorVisible());
    termios modes{};
    ASSERT_EQ(::tcgetattr(s.masterFd(), &modes), 0);
    EXPECT_TRUE(modes.c_lflag & ICANON) << "the terminal is back in its line mode";
    EXPECT_TRUE(modes.c_lflag & ECHO);
  }
}

// A stop from outside (under a shell with job control) gives the terminal
// back, cursor included; on continuing, the program takes it again and
// draws its whole frame.
TEST(TerminalSignalTest, AStopGivesTheTerminalBackAndContinuingRedrawsIt) {
  OwnDir dir("askwrite-term");
  TerminalSession s(JobShell(dir.path));
  pid_t program = -1;
  ASSERT_NO_FATAL_FAILURE(StartUnderJobShell(s, program));
  ::kill(program, SIGTSTP);
  ASSERT_TRUE(s.WaitFor([&] { return Shows(s, "stopped 148"); })) << s.Dump();
  EXPECT_EQ(ProcessState(program), 'T');
  EXPECT_FALSE(s.altScreen());
  EXPECT_TRUE(s.cursorVisible());
  // The shell continues it in the foreground.
  s.Send("\r");
  ASSERT_TRUE(s.WaitFor([&] { return s.altScreen() && Shows(s, "Setup") && Shows(s, "Askwrite 2.0"); })) << s.Dump();
  EXPECT_FALSE(s.cursorVisible());
  EXPECT_EQ(s.Text(3, 1, 3), "░░░") << s.Dump();
  // Keys work again.
  s.Send("\x1b");
  s.Send("\x1b");
  EXPECT_EQ(s.WaitExit(), 0) << s.Dump();
  EXPECT_TRUE(Shows(s, "Thank you for using Askwrite!")) << s.Dump();
}

// Touching the terminal from the background stops the program as SIGTSTP
// does: the terminal is given back first, and taken again on continuing.
TEST(TerminalSignalTest, BackgroundStopsGiveTheTerminalBackToo) {
  for (int sig : {SIGTTIN, SIGTTOU}) {
    SCOPED_TRACE(sig);
    OwnDir dir("askwrite-term");
    TerminalSession s(JobShell(dir.path));
    pid_t program = -1;
    ASSERT_NO_FATAL_FAILURE(StartUnderJobShell(s, program));
    ::kill(program, sig);
    ASSERT_TRUE(s.WaitFor([&] { return Shows(s, "stopped " + std::to_string(128 + sig)); })) << s.Dump();
    EXPECT_FALSE(s.altScreen());
    EXPECT_TRUE(s.cursorVisible());
    s.Send("\r");
    ASSERT_TRUE(s.WaitFor([&] { return s.altScreen() && Shows(s, "Askwrite 2.0"); })) << s.Dump();
    s.Send("\x1b");
    s.Send("\x1b");
    EXPECT_EQ(s.WaitExit(), 0) << s.Dump();
  }
}

// A terminfo entry with a long rmcup and two seconds of padding on every
// cursor move: the whole rmcup goes out, the moves never wait, and SIGTERM
// ends the run at once.
TEST(TerminalSignalTest, LongCapabilitiesAndPaddingNeverCutOrStall) {
  OwnDir dir("askwrite-term");
  std::string rmcup;
  for (int i = 0; i < 200; ++i) rmcup += "\\E[0m";
  rmcup += "\\E[?1049l";
  {
    std::ofstream source(dir.path / "slow.ti");
    source << "slow|a terminal with padding and a long rmcup,\n"
           << "\tcup=\\E[%i%p1%d;%p2%dH$<2000>, rmcup=" << rmcup << ",\n\tuse=xterm-256color,\n";
  }
  const std::string tic =
      "tic -x -o '" + (dir.path / "terminfo").string() + "' '" + (dir.path / "slow.ti").string() + "'";
  ASSERT_EQ(std::system(tic.c_str()), 0);
  SessionOptions options;
  options.term = "slow";
  options.env.push_back({"TERMINFO", (dir.path / "terminfo").string()});
  TerminalSession s(askwriteBinary, options);
  const auto start = std::chrono::steady_clock::now();
  StartAtMainMenu(s);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(s.output().find("$<"), std::string::npos);
  ::kill(s.pid(), SIGTERM);
  EXPECT_EQ(s.WaitExit(), 128 + SIGTERM);
  EXPECT_FALSE(s.altScreen());
  EXPECT_NE(s.output().find("\x1b[0m\x1b[0m\x1b[0m\x1b[?1049l"), std::string::npos);
}

// Past a file-size limit a write fails with EFBIG; the signal that would
// kill the program is ignored, so Save reports the error as it reports a
// full disk, no file of the pair is replaced and no temporary file stays.
TEST(TerminalSignalTest, AFileSizeLimitMakesSaveReportAnErrorInsteadOfDying) {
  OwnDir drive("askwrite-term");
  SessionOptions options = WithDriveC(drive.path);
  const std::string wrapper = Script(drive.path, "limit.sh", "ulimit -f 1\nexec '" + askwriteBinary + "'\n");
  TerminalSession s(wrapper, options);
  StartAtMainMenu(s);
  s.Send("E\r");
  ASSERT_TRUE(s.WaitForText(1, 58, "Save")) << s.Dump();
  s.Send("S\r");
  ASSERT_TRUE(s.WaitFor([&] { return Shows(s, "File too large"); })) << s.Dump();
  EXPECT_FALSE(s.exited());
  EXPECT_FALSE(fs::exists(drive.path / "RA" / "ASKWRITE" / "FILENAME.SVY"));
  EXPECT_FALSE(fs::exists(drive.path / "RA" / "FILENAME.Q-A"));
  for (const auto& entry : fs::recursive_directory_iterator(drive.path))
    EXPECT_EQ(entry.path().filename().string().find(".askwrite-"), std::string::npos) << entry.path();
  ::kill(s.pid(), SIGTERM);
  EXPECT_EQ(s.WaitExit(), 128 + SIGTERM);
}

// TERM comes from outside: its control bytes are shown as escapes, never
// sent to the terminal.
TEST(TerminalMessageTest, AnUnknownTermIsShownWithVisibleEscapes) {
  SessionOptions options;
  options.term = "\x1b]0;PWNED\x07";
  TerminalSession s(askwriteBinary, options);
  EXPECT_EQ(s.WaitExit(), 1);
  EXPECT_EQ(s.output().find("\x1b]0;PWNED"), std::string::npos);
  EXPECT_EQ(s.output().find('\x07'), std::string::npos);
  EXPECT_TRUE(Shows(s, "askwrite: TERM=\\x1b]0;PWNED\\x07 is not a terminal type this system knows")) << s.Dump();
}

// The temporary shell: COMSPEC without a slash is found on PATH, and the
// shell's notice stands on the normal screen, after a clear, above the
// shell's prompt.
TEST(TerminalChildTest, TheShellNoticeIsOnTheNormalScreenAndComspecIsFoundOnPath) {
  SessionOptions options;
  options.env = {{"COMSPEC", "sh"}, {"PS1", "dos> "}};
  TerminalSession s(askwriteBinary, options);
  StartAtMainMenu(s);
  s.Send("\r");  // Setup
  ASSERT_TRUE(s.WaitFor([&] { return Shows(s, "Temporary Shell to DOS"); })) << s.Dump();
  s.Send("\x1b[A\r");  // up to item 7, the shell
  ASSERT_TRUE(s.WaitFor([&] { return !s.altScreen() && Shows(s, "dos>"); })) << s.Dump();
  EXPECT_EQ(s.RowText(1), "DOS Shell -- Type EXIT to return to Askwrite ...") << s.Dump();
  EXPECT_EQ(s.RowText(2), "dos>") << s.Dump();
  for (int row = 3; row <= 25; ++row) EXPECT_EQ(s.RowText(row), "") << "row " << row << "\n" << s.Dump();
  s.Send("exit\r");
  ASSERT_TRUE(s.WaitFor([&] { return s.altScreen() && Shows(s, "Temporary Shell to DOS"); })) << s.Dump();
}

// The cursor's shape is the user's: a run that never edited a field leaves
// it alone at the exit, and one that did puts the terminal's own back.
TEST(TerminalCursorTest, TheCursorShapeIsResetOnlyWhenTheProgramChangedIt) {
  const std::string se = "\x1b[0 q";  // Ss 0 of xterm-256color: the terminal's own shape
  {
    TerminalSession s(askwriteBinary);
    StartAtMainMenu(s);
    s.Send("\x1b\x1b");
    EXPECT_EQ(s.WaitExit(), 0);
    EXPECT_EQ(s.output().find(se), std::string::npos);
    EXPECT_TRUE(s.cursorVisible());
  }
  {
    TerminalSession s(askwriteBinary);
    StartAtMainMenu(s);
    s.Send("\r\r");  // Setup, then edit the first path: the editing cursor
    ASSERT_TRUE(s.WaitFor([&] { return s.cursorVisible(); })) << s.Dump();
    s.Send("\x03");
    EXPECT_EQ(s.WaitExit(), 255);
    EXPECT_NE(s.output().find(se), std::string::npos);
  }
}

// A normal end's message (the files a Save wrote) follows the exit screen's
// closing lines on the normal screen, line by line, escapes made visible.
TEST(TerminalMessageTest, ANormalEndPrintsItsMessageAfterTheClosingLines) {
  SessionOptions options;
  options.writeConfig = false;
  TerminalSession s(probeBinary, options);
  ASSERT_TRUE(s.WaitFor([&] { return s.Text(25, 80, 1) == "░"; })) << s.Dump();
  s.Send("W");
  EXPECT_EQ(s.WaitExit(), 0);
  EXPECT_FALSE(s.altScreen());
  EXPECT_EQ(s.output().find("\x1b[2JB"), std::string::npos);
  const std::string shown = s.Dump();
  const std::size_t first = shown.find("probe: wrote A.Q-A\nprobe: wrote \\x1b[2JB.SVY\n");
  ASSERT_NE(first, std::string::npos) << shown;
  // The closing lines (the probe's shaded frame) come first.
  EXPECT_LT(shown.find("░░░"), first) << shown;
}

}  // namespace
