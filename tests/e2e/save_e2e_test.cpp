// The real askwrite binary on a pseudo-terminal, ended by a signal while
// Save runs: the old pair of files stays as it was and no temporary file is
// left. Save is slowed down under strace (the fchmod of its first temporary
// file waits), so the signal lands while the temporary files exist.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "e2e_main.h"
#include "terminal_session.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file under the directory with its bytes.
std::map<std::string, std::string> Files(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) files[fs::relative(entry.path(), root).string()] = ReadAll(entry.path());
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
  const fs::path ra = drive / "RA";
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

// A signal that ends the program, delivered as the script's rename (the
// last one) returns: the commit is past its point of no return, so the end
// clean-up leaves both new files in place and puts no old one back.
struct LastRenameSignalTest : ::testing::TestWithParam<const char*> {};

TEST_P(LastRenameSignalTest, ASignalAtTheLastRenameLeavesTheNewPairWhole) {
  ASSERT_EQ(std::system("strace -V >/dev/null 2>&1"), 0) << "strace is needed: scripts/ensure-deps.sh installs it";
  OwnDir drive("askwrite-save");
  const fs::path ra = OldPairOnDriveC(drive.path);
  const auto before = Files(ra);
  TerminalSession s(StraceWrapper(drive.path, AtTheSecondRename(std::string("signal=") + GetParam())), OnDriveC(drive.path));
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

}  // namespace
