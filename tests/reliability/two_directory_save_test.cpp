// Save into two directories (C:\RA\ASKWRITE\ and C:\RA\) killed at every
// one of its system calls under strace, each followed by what the next
// start of the program finds: the pair is whole, old or new, nothing else
// is left, and what the start says is what the files hold.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/golden.h"
#include "support/scoped_env.h"
#include "support/scratch_dir.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path) { return ReadBytes(path); }
void WriteAll(const fs::path& path, const std::string& bytes) { WriteBytes(path, bytes); }

// Runs the program; returns its wait status and what it wrote to standard
// output.
int Spawn(std::vector<std::string> all, std::string* out = nullptr) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "probe.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = -1;
  if (spawned == 0) ::waitpid(pid, &status, 0);
  if (out != nullptr) *out = ReadAll("probe.out");
  fs::remove("probe.out");
  return status;
}

const std::string kOldScript = "old script\r\n";
const std::string kOldRecord(1839, 'x');

struct Drive {
  fs::path ra, askwrite;
  explicit Drive(const fs::path& c) : ra(c / "RA"), askwrite(c / "RA" / "ASKWRITE") {}
  void OldPair() const {
    fs::remove_all(ra);
    fs::create_directories(askwrite);
    WriteAll(ra / "FILENAME.Q-A", kOldScript);
    WriteAll(askwrite / "FILENAME.SVY", kOldRecord);
  }
  // "old", "new", "mixed", or "stray NAME" when anything but the pair (and
  // the directory) is there.
  std::string OnDisk(const std::string& newScript, const std::string& newRecord) const {
    for (const fs::path& dir : {ra, askwrite})
      for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name != "FILENAME.Q-A" && name != "FILENAME.SVY" && name != "ASKWRITE") return "stray " + name;
      }
    const std::string script = ReadAll(ra / "FILENAME.Q-A"), record = ReadAll(askwrite / "FILENAME.SVY");
    if (script == kOldScript && record == kOldRecord) return "old";
    if (script == newScript && record == newRecord) return "new";
    return "mixed";
  }
};

// What the start said of the pair: "finished", "rolled back", "nothing",
// or "other: TEXT" for anything else.
std::string Said(const std::string& out) {
  if (out.empty()) return "nothing";
  if (out.find('\n') != out.size() - 1) return "other: " + out;
  if (out.find("was finished; the new files are in place") != std::string::npos) return "finished";
  if (out.find("was rolled back; the old files are in place") != std::string::npos ||
      out.find("cut off before it replaced a file was rolled back") != std::string::npos)
    return "rolled back";
  return "other: " + out;
}

TEST(TwoDirectorySaveTest, AKillAtEverySystemCallLeavesAWholePairAndTheNextStartSaysWhatItHolds) {
  ASSERT_EQ(std::system("strace -V >/dev/null 2>&1"), 0) << "strace is needed: scripts/ensure-deps.sh installs it";
  // Many runs, each with its flushes: a memory file system keeps them cheap.
  ScopedEnv tmpdir("TMPDIR", ::access("/dev/shm", W_OK) == 0 ? std::optional<std::string>("/dev/shm") : std::nullopt);
  ScratchDir dir;
  ScopedEnv driveC("ASKWRITE_DRIVE_C", (dir.path() / "C").string());
  const Drive drive(dir.path() / "C");
  WriteAll("NEWUSER.SVY", Golden("worked_example.SVY"));
  const std::vector<std::string> save = {ASKWRITE_SAVE_PROBE, "save", "NEWUSER.SVY"};

  // The new pair, and every system call of one whole Save by name and count.
  drive.OldPair();
  // The leak check of a sanitized build can't run under ptrace.
  std::vector<std::string> traced = {"env", "ASAN_OPTIONS=detect_leaks=0", "strace", "-o", "calls.log"};
  traced.insert(traced.end(), save.begin(), save.end());
  ASSERT_EQ(Spawn(traced), 0);
  const std::string newScript = ReadAll(drive.ra / "FILENAME.Q-A"),
                    newRecord = ReadAll(drive.askwrite / "FILENAME.SVY");
  ASSERT_NE(newScript, kOldScript);
  std::map<std::string, int> calls;
  {
    std::ifstream log("calls.log");
    for (std::string line; std::getline(log, line);)
      if (const std::size_t paren = line.find('('); paren != std::string::npos && !line.starts_with("+++"))
        ++calls[line.substr(0, paren)];
  }
  fs::remove("calls.log");
  ASSERT_GE(calls["renameat"], 2);

  int points = 0, olds = 0, news = 0, finished = 0, rolledBack = 0, silent = 0, wrong = 0;
  for (const auto& [call, count] : calls) {
    if (call == "execve" || call == "exit_group") continue;
    for (int n = 1; n <= count; ++n) {
      drive.OldPair();
      std::vector<std::string> killed = {"env",
                                         "ASAN_OPTIONS=detect_leaks=0",
                                         "strace",
                                         "-o",
                                         "/dev/null",
                                         "-e",
                                         "inject=" + call + ":signal=KILL:when=" + std::to_string(n)};
      killed.insert(killed.end(), save.begin(), save.end());
      const int status = Spawn(killed);
      std::string out;
      ASSERT_EQ(Spawn({ASKWRITE_SAVE_PROBE, "start"}, &out), 0);
      const std::string onDisk = drive.OnDisk(newScript, newRecord);
      const std::string said = Said(out);
      ++points;
      olds += onDisk == "old";
      news += onDisk == "new";
      finished += said == "finished";
      rolledBack += said == "rolled back";
      silent += said == "nothing";
      const bool truthful = said == "nothing" || (said == "finished" && onDisk == "new") ||
                            (said == "rolled back" && onDisk == "old");
      const bool whole = onDisk == "old" || onDisk == "new";
      if (!truthful || !whole) {
        ++wrong;
        ADD_FAILURE() << call << " #" << n << " (status " << status << "): on disk " << onDisk << ", the start said "
                      << out;
      }
    }
  }
  std::cout << "two-directory Save kill sweep: " << points << " system calls, " << olds << " old, " << news
            << " new; the next start said finished " << finished << ", rolled back " << rolledBack << ", nothing "
            << silent << "; " << wrong << " wrong\n";
  EXPECT_GT(finished, 0);
  EXPECT_GT(rolledBack, 0);
  EXPECT_EQ(wrong, 0);
}

// A Save killed where strace injects the kill, its old pair on drive C, and
// a file then replaced as another program (an editor) replaces it: a new
// file under the name.
struct ChangedAfterAKillTest : ::testing::Test {
  ScratchDir dir;
  ScopedEnv driveC{"ASKWRITE_DRIVE_C", (dir.path() / "C").string()};
  Drive drive{dir.path() / "C"};
  void SetUp() override {
    ASSERT_EQ(std::system("strace -V >/dev/null 2>&1"), 0) << "strace is needed: scripts/ensure-deps.sh installs it";
    WriteAll("NEWUSER.SVY", Golden("worked_example.SVY"));
    drive.OldPair();
  }
  static int Save(const std::vector<std::string>& strace) {
    std::vector<std::string> all = {"env", "ASAN_OPTIONS=detect_leaks=0", "strace"};
    all.insert(all.end(), strace.begin(), strace.end());
    all.insert(all.end(), {ASKWRITE_SAVE_PROBE, "save", "NEWUSER.SVY"});
    return Spawn(all);
  }
  void SaveKilledAt(const std::string& call, int n) {
    drive.OldPair();
    const int status = Save({"-o", "/dev/null", "-e", "inject=" + call + ":signal=KILL:when=" + std::to_string(n)});
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  }
  static void Replace(const fs::path& file, const std::string& bytes) {
    WriteAll(file.string() + ".edited", bytes);
    fs::rename(file.string() + ".edited", file);
  }
  static std::string Start() {
    std::string out;
    EXPECT_EQ(Spawn({ASKWRITE_SAVE_PROBE, "start"}, &out), 0);
    return out;
  }
};

// Killed once both files are in place but before its journals go, and the
// script then changed: the save had passed its last rename, so the next
// start finishes it and puts no old definition file back over the new one.
TEST_F(ChangedAfterAKillTest, AScriptChangedAfterTheLastRenameIsNoReasonToRollBack) {
  // The removal of the kept old definition file, the first of the clean-up.
  ASSERT_EQ(Save({"-o", "calls.log", "-e", "trace=unlinkat"}), 0);
  const std::string newRecord = ReadAll(drive.askwrite / "FILENAME.SVY");
  int keptRemoval = 0;
  {
    std::ifstream log("calls.log");
    int n = 0;
    for (std::string line; std::getline(log, line);)
      if (line.starts_with("unlinkat(") && ++n && line.find(".askwrite-old-") != std::string::npos) keptRemoval = n;
  }
  fs::remove("calls.log");
  ASSERT_GT(keptRemoval, 0);
  SaveKilledAt("unlinkat", keptRemoval);
  Replace(drive.ra / "FILENAME.Q-A", "edited script\r\n");
  const std::string out = Start();
  EXPECT_EQ(drive.OnDisk("edited script\r\n", newRecord), "new");
  EXPECT_NE(out.find(
                "was finished; the new files are in place (C:\\RA\\ASKWRITE\\FILENAME.SVY); C:\\RA\\FILENAME.Q-A was "
                "changed by another program since"),
            std::string::npos)
      << out;
}

// Killed between its two renames, and the new definition file then
// changed: rolling back would put the old one over that program's, so the
// next start leaves both files and the journal as they are and says why.
TEST_F(ChangedAfterAKillTest, ADefinitionChangedBeforeTheLastRenameIsNotRolledBackOver) {
  SaveKilledAt("renameat", 2);
  Replace(drive.askwrite / "FILENAME.SVY", "another program's definition");
  const std::string out = Start();
  EXPECT_EQ(ReadAll(drive.askwrite / "FILENAME.SVY"), "another program's definition");
  EXPECT_EQ(ReadAll(drive.ra / "FILENAME.Q-A"), kOldScript);
  EXPECT_NE(out.find(
                "a save that was cut off could not be rolled back (C:\\RA\\ASKWRITE\\FILENAME.SVY: it is no longer "
                "the file this save wrote)"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("stays; remove it to leave the files as they are"), std::string::npos) << out;
}

}  // namespace
