// The real askwrite binary on a pseudo-terminal, ended by a signal while
// Save runs: the old pair of files stays as it was and no temporary file is
// left. Save is slowed down under strace (the fchmod of its first temporary
// file waits), so the signal lands while the temporary files exist. Save's
// window reaches the terminal before the exit screen, and a run that ends
// without Save keeps the questions typed in ASKWRITE.RCV.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>
#include <vterm.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_main.h"
#include "support/writing_calls.h"
#include "terminal_session.h"
#include "support/file_bytes.h"

namespace fs = std::filesystem;

namespace {

// Every file under the directory with its bytes.
std::map<std::string, std::string> Files(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) files[fs::relative(entry.path(), root).string()] = ReadBytes(entry.path());
  return files;
}

bool HasTemporary(const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().find(".askwrite-") != std::string::npos) return true;
  return false;
}

// askwrite under strace with the options.
std::string StraceWrapper(const fs::path& dir, const std::string& options) {
  const fs::path script = dir / "under-strace.sh";
  std::ofstream(script) << "#!/bin/sh\nexec strace -o /dev/null " << options << " '" << askwriteBinary << "'\n";
  fs::permissions(script, fs::perms::owner_all);
  return script.string();
}

// askwrite under strace, each fchmod held back for the delay.
std::string SlowSaveWrapper(const fs::path& dir, int delayMicroseconds) {
  return StraceWrapper(dir, "-e trace=fchmod -e inject=fchmod:delay_enter=" + std::to_string(delayMicroseconds));
}

// An old pair in drive C's default directories; returns C:\RA.
fs::path OldPairOnDriveC(const fs::path& drive) {
  fs::path ra = drive / "RA";
  fs::create_directories(ra / "ASKWRITE");
  std::ofstream(ra / "FILENAME.Q-A", std::ios::binary) << "old script\r\n";
  std::ofstream(ra / "ASKWRITE" / "FILENAME.SVY", std::ios::binary) << std::string(1839, 'x');
  return ra;
}

void StartSave(TerminalSession& s) {
  ASSERT_TRUE(s.WaitFor([&] { return s.RowText(19).find("press any key to continue") != std::string::npos; }, 10000))
      << s.Dump();
  s.Send(" ");
  ASSERT_TRUE(s.WaitForText(1, 2, "Setup")) << s.Dump();
  s.Send("E\r");
  ASSERT_TRUE(s.WaitForText(1, 58, "Save")) << s.Dump();
  s.Send("S\r");
}

// The program that strace started: the child of the session's process.
pid_t TracedChild(pid_t tracer) {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == tracer)
      return static_cast<pid_t>(std::stol(name));
  }
  return -1;
}

struct SignalCase {
  const char* name;
  int signal;
  int exitCode;
};
void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

struct SaveSignalTest : ::testing::TestWithParam<SignalCase> {};

TEST_P(SaveSignalTest, ASignalDuringSaveLeavesTheOldPairAndNoTemporaryFile) {
  ASSERT_EQ(std::system("strace -V >/dev/null 2>&1"), 0) << "strace is needed: scripts/ensure-deps.sh installs it";
  const SignalCase& c = GetParam();
  OwnDir drive("askwrite-save");
  const fs::path ra = OldPairOnDriveC(drive.path);
  const auto before = Files(ra);

  SessionOptions options;
  options.env.push_back({"ASKWRITE_DRIVE_C", drive.path.string()});
  TerminalSession s(SlowSaveWrapper(drive.path, 1500000), options);
  StartSave(s);
  // The first temporary file is there and its fchmod is held back.
  // The program writes nothing while it waits, so the session is asked in
  // short steps.
  bool staged = false;
  for (int step = 0; step < 500 && !staged && !s.exited(); ++step)
    staged = s.WaitFor([&] { return HasTemporary(ra / "ASKWRITE"); }, 20);
  ASSERT_TRUE(staged) << s.Dump();
  const pid_t program = TracedChild(s.pid());
  ASSERT_GT(program, 0);
  ASSERT_EQ(::kill(program, c.signal), 0);

  EXPECT_EQ(s.WaitExit(10000), c.exitCode) << s.Dump();
  EXPECT_EQ(Files(ra), before);
  EXPECT_FALSE(s.altScreen());
  if (c.signal == SIGINT) {
    EXPECT_NE(s.Dump().find("^C"), std::string::npos) << s.Dump();
  }
}

// strace's options for an injection at the second rename (the script's).
std::string AtTheSecondRename(const std::string& injection) {
  return "-e trace=rename,renameat,renameat2 -e inject=rename,renameat,renameat2:" + injection + ":when=2";
}

SessionOptions OnDriveC(const fs::path& drive) {
  SessionOptions options;
  options.env.push_back({"ASKWRITE_DRIVE_C", drive.string()});
  return options;
}

// The second rename (the script's) fails: the old definition file goes
// back, the screen says nothing was saved, and any key returns to
// question-entry mode.
TEST(SaveRenameTest, AFailedSecondRenameLeavesTheOldPairAndSaysSo) {
  ASSERT_EQ(std::system("strace -V >/dev/null 2>&1"), 0) << "strace is needed: scripts/ensure-deps.sh installs it";
  OwnDir drive("askwrite-save");
  const fs::path ra = OldPairOnDriveC(drive.path);
  const auto before = Files(ra);
  TerminalSession s(StraceWrapper(drive.path, AtTheSecondRename("error=EACCES")), OnDriveC(drive.path));
  StartSave(s);
  ASSERT_TRUE(s.WaitFor([&] { return s.RowText(1).find("Error writing to file - C:\\RA\\FILENAME.Q-A") == 0; }, 10000))
      << s.Dump();
  EXPECT_NE(s.RowText(1).find("Permission denied"), std::string::npos) << s.Dump();
  EXPECT_EQ(s.RowText(2).find("Nothing was saved."), 0u) << s.Dump();
  EXPECT_EQ(Files(ra), before);
  s.Send(" ");
  ASSERT_TRUE(s.WaitForText(1, 58, "Save")) << s.Dump();
  s.Send("\x1bQ\r");
  EXPECT_EQ(s.WaitExit(10000), 0) << s.Dump();
  EXPECT_EQ(Files(ra), before);
}

// Replays what the program wrote into a terminal of its own, row by row:
// the text of rows 1 to 25 after each escape sequence is complete.
class Replay {
 public:
  Replay() : vt_(vterm_new(25, 80)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
  }
  ~Replay() { vterm_free(vt_); }
  Replay(const Replay&) = delete;
  Replay& operator=(const Replay&) = delete;

  // Feeds the log in pieces that end before each ESC; calls seen after each.
  void Feed(const std::string& log, const std::function<void()>& seen) {
    std::size_t from = 0;
    while (from < log.size()) {
      std::size_t next = log.find('\x1b', from + 1);
      if (next == std::string::npos) next = log.size();
      vterm_input_write(vt_, log.data() + from, next - from);
      from = next;
      seen();
    }
  }

  // The cells as UTF-8; cols 1-based.
  std::string Text(int row, int first = 1, int last = 80) const {
    std::string out;
    for (int col = first; col <= last; ++col) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
      const uint32_t c = cell.chars[0] == 0 ? ' ' : cell.chars[0];
      if (c < 0x80) {
        out += static_cast<char>(c);
      } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
      } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    return out;
  }
  bool Shows(std::string_view text) const {
    for (int row = 1; row <= 25; ++row)
      if (Text(row).find(text) != std::string::npos) return true;
    return false;
  }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
};

std::vector<std::string> Lines(const std::string& crlfText) {
  std::vector<std::string> lines;
  std::istringstream in(crlfText);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The saving window, the script's last three lines in it, and the window
// scrolled by the last line end reach the terminal, in that order, before
// the exit screen.
TEST(SaveWindowTest, TheEchoIsSeenBeforeTheExitScreen) {
  OwnDir drive("askwrite-save");
  fs::create_directories(drive.path / "RA" / "ASKWRITE");
  SessionOptions options;
  options.env.push_back({"ASKWRITE_DRIVE_C", drive.path.string()});
  TerminalSession s(askwriteBinary, options);
  StartSave(s);
  ASSERT_EQ(s.WaitExit(10000), 0) << s.Dump();
  const std::vector<std::string> script = Lines(ReadBytes(drive.path / "RA" / "FILENAME.Q-A"));
  ASSERT_GE(script.size(), 3u);
  // As the window's 74 columns show them.
  std::vector<std::string> last(script.end() - 3, script.end());
  for (std::string& line : last) {
    ASSERT_LE(line.size(), 74u) << line;
    line.resize(74, ' ');
  }

  Replay replay;
  // 1: the window's title seen; 2: its last three lines; 3: scrolled by
  // the last line end; 4: the exit screen
  int stage = 0;
  replay.Feed(s.output(), [&] {
    if (stage == 0 && replay.Text(9, 28, 52) == " Saving questionnaire... ") stage = 1;
    if (stage == 1 && replay.Text(11, 4, 77) == last[0] && replay.Text(12, 4, 77) == last[1] &&
        replay.Text(13, 4, 77) == last[2])
      stage = 2;
    if (stage == 2 && replay.Text(11, 4, 77) == last[1] && replay.Text(12, 4, 77) == last[2] &&
        replay.Text(13, 4, 77) == std::string(74, ' '))
      stage = 3;
    if (replay.Shows("Thank you for using Askwrite!") && stage >= 0 && stage < 4) {
      stage = stage == 3 ? 4 : -1;
    }
  });
  EXPECT_EQ(stage, 4) << "-1: the exit screen came first; 0: no saving window; 1: not the last lines; "
                         "2: the last line end didn't scroll";
}

// A wrapper that copies the kept file into the session's directory and
// opens it, as `askwrite ASKWRITE.RCV` does.
std::string OpenKeptWrapper(const fs::path& dir, const fs::path& kept) {
  const fs::path script = dir / "open-kept.sh";
  std::ofstream(script) << "#!/bin/sh\ncp '" << kept.string() << "' ASKWRITE.RCV || exit 99\nexec '" << askwriteBinary
                        << "' ASKWRITE.RCV\n";
  fs::permissions(script, fs::perms::owner_all);
  return script.string();
}

struct HangUpCase {
  const char* name;
  std::function<int(TerminalSession&)> end;  // returns the exit code
  int exitCode;
  bool messageSeen;  // the terminal is still there to show the closing line
};
void PrintTo(const HangUpCase& c, std::ostream* os) { *os << c.name; }
struct KeptQuestionsTest : ::testing::TestWithParam<HangUpCase> {};

// Two questions typed and a third half typed when the run ends from
// outside: ASKWRITE.RCV holds the two, and opening it shows them.
TEST_P(KeptQuestionsTest, TheQuestionsTypedBeforeAreKept) {
  const HangUpCase& c = GetParam();
  OwnDir own("askwrite-rcv");
  fs::path kept = own.path / "kept.rcv";
  {
    TerminalSession s(askwriteBinary);
    ASSERT_TRUE(s.WaitFor([&] { return s.RowText(19).find("press any key to continue") != std::string::npos; }))
        << s.Dump();
    s.Send(" ");
    ASSERT_TRUE(s.WaitForText(1, 2, "Setup")) << s.Dump();
    s.Send("E\r");
    ASSERT_TRUE(s.WaitForText(1, 58, "Save")) << s.Dump();
    s.Send("E\r");
    for (int q = 1; q <= 2; ++q) {
      const std::string n = std::to_string(q);
      s.Send("\x1bOH\rFirst thing number " + n + "?\r\x1bOB\rLabel" + n + "\r\x1bOB\r1" + n + "\r\x1b[6~");
    }
    s.Send("\x1bOH\rHalf typ");
    ASSERT_TRUE(s.WaitFor([&] { return s.Dump().find("Half typ") != std::string::npos; })) << s.Dump();
    EXPECT_EQ(c.end(s), c.exitCode);
    ASSERT_TRUE(fs::exists(s.dir() / "ASKWRITE.RCV")) << s.Dump();
    fs::copy_file(s.dir() / "ASKWRITE.RCV", kept);
    if (c.messageSeen) {
      EXPECT_NE(s.output().find(
                    "askwrite: unsaved questionnaire kept in ASKWRITE.RCV (askwrite ASKWRITE.RCV opens it)"),
                std::string::npos)
          << s.Dump();
    }
  }
  EXPECT_EQ(fs::file_size(kept), 1839u);
  TerminalSession again(OpenKeptWrapper(own.path, kept));
  ASSERT_TRUE(again.WaitFor([&] { return again.RowText(19).find("press any key to continue") != std::string::npos; }))
      << again.Dump();
  again.Send(" ");
  ASSERT_TRUE(again.WaitForText(1, 2, "Setup")) << again.Dump();
  again.Send("E\rE\r");
  ASSERT_TRUE(again.WaitFor([&] { return again.Dump().find("First thing number 1?") != std::string::npos; }))
      << again.Dump();
  again.Send("\x1b[6~");
  ASSERT_TRUE(again.WaitFor([&] { return again.Dump().find("First thing number 2?") != std::string::npos; }))
      << again.Dump();
}

INSTANTIATE_TEST_SUITE_P(Ends, KeptQuestionsTest,
                         ::testing::Values(HangUpCase{"SIGHUP",
                                                      [](TerminalSession& s) {
                                                        ::kill(s.pid(), SIGHUP);
                                                        return s.WaitExit();
                                                      },
                                                      128 + SIGHUP, true},
                                           HangUpCase{"SIGTERM",
                                                      [](TerminalSession& s) {
                                                        ::kill(s.pid(), SIGTERM);
                                                        return s.WaitExit();
                                                      },
                                                      128 + SIGTERM, true},
                                           HangUpCase{"TerminalClosed", [](TerminalSession& s) { return s.HangUp(); },
                                                      128 + SIGHUP, false}),
                         [](const auto& info) { return std::string(info.param.name); });
// A signal that ends the program, delivered as the script's rename (the
// last one) returns: the commit is past its point of no return, so the end
// clean-up leaves both new files in place and puts no old one back.
struct LastRenameSignalTest : ::testing::TestWithParam<const char*> {};

TEST_P(LastRenameSignalTest, ASignalAtTheLastRenameLeavesTheNewPairWhole) {
  ASSERT_EQ(std::system("strace -V >/dev/null 2>&1"), 0) << "strace is needed: scripts/ensure-deps.sh installs it";
  OwnDir drive("askwrite-save");
  const fs::path ra = OldPairOnDriveC(drive.path);
  const auto before = Files(ra);
  TerminalSession s(StraceWrapper(drive.path, AtTheSecondRename(std::string("signal=") + GetParam())),
                    OnDriveC(drive.path));
  StartSave(s);
  EXPECT_GE(s.WaitExit(10000), 128) << s.Dump();
  const auto after = Files(ra);
  EXPECT_EQ(after.size(), 2u);
  EXPECT_NE(after.at("FILENAME.Q-A"), before.at("FILENAME.Q-A"));
  EXPECT_NE(after.at("ASKWRITE/FILENAME.SVY"), before.at("ASKWRITE/FILENAME.SVY"));
  EXPECT_FALSE(HasTemporary(ra) || HasTemporary(ra / "ASKWRITE"));
  EXPECT_FALSE(fs::exists(ra / ".askwrite-journal") || fs::exists(ra / "ASKWRITE" / ".askwrite-journal"));
}

INSTANTIATE_TEST_SUITE_P(Signals, LastRenameSignalTest, ::testing::Values("USR1", "ALRM", "XCPU", "PWR"),
                         [](const auto& info) { return std::string(info.param); });

INSTANTIATE_TEST_SUITE_P(Signals, SaveSignalTest, ::testing::Values(SignalCase{"SIGINT", SIGINT, 255}),
                         [](const auto& info) { return std::string(info.param.name); });

// SIGTERM and SIGHUP end the run at the next output, as SIGINT does.
INSTANTIATE_TEST_SUITE_P(EndSignals, SaveSignalTest,
                         ::testing::Values(SignalCase{"SIGTERM", SIGTERM, 128 + SIGTERM},
                                           SignalCase{"SIGHUP", SIGHUP, 128 + SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

// Opening a file to edit and quitting changes nothing on disk, held at the
// system calls: also where a killed save left its temporary files and a
// journal beside the file, in a directory the run doesn't write in.
TEST(OpenToEditTest, OpeningAFileAndQuittingMakesNoCallThatWritesAFile) {
  ASSERT_EQ(std::system("strace -V >/dev/null 2>&1"), 0) << "strace is needed: scripts/ensure-deps.sh installs it";
  OwnDir shared("askwrite-shared");
  std::ofstream(shared.path / "S.SVY", std::ios::binary) << std::string(1839, '\0');
  for (const char* stale : {"S.SVY.askwrite-Ab12Cd", "S.Q-A.askwrite-Ab12Cd"})
    std::ofstream(shared.path / stale) << "left by a killed save";
  std::ofstream(shared.path / ".askwrite-journal-AAAAAA") << "askwrite journal 2\n";
  fs::permissions(shared.path / ".askwrite-journal-AAAAAA", fs::perms::owner_read | fs::perms::owner_write);
  const auto before = Files(shared.path);
  const fs::path log = shared.path.parent_path() / (shared.path.filename().string() + ".log");
  const fs::path script = shared.path.parent_path() / (shared.path.filename().string() + ".sh");
  std::ofstream(script) << "#!/bin/sh\nexec strace -f -y -qq -o '" << log.string() << "' -e trace=%file,%desc '"
                        << askwriteBinary << "' '" << (shared.path / "S.SVY").string() << "'\n";
  fs::permissions(script, fs::perms::owner_all);
  {
    TerminalSession s(script.string());
    ASSERT_TRUE(s.WaitFor([&] { return s.RowText(19).find("press any key to continue") != std::string::npos; }, 10000))
        << s.Dump();
    s.Send(" ");
    ASSERT_TRUE(s.WaitForText(1, 2, "Setup")) << s.Dump();
    s.Send("Q\r");
    EXPECT_EQ(s.WaitExit(10000), 0) << s.Dump();
    EXPECT_EQ(Files(s.dir()).size(), 1u) << "ASKWRITE.CFG alone";
  }
  // The log holds the program's calls: the load of the file among them.
  std::ifstream calls(log);
  const std::string all{std::istreambuf_iterator<char>(calls), std::istreambuf_iterator<char>()};
  EXPECT_NE(all.find("S.SVY\", O_RDONLY"), std::string::npos) << all.substr(0, 2000);
  for (const std::string& call : WritingCalls(log.string())) ADD_FAILURE() << call;
  EXPECT_EQ(Files(shared.path), before);
  fs::remove(log);
  fs::remove(script);
}

}  // namespace
