// The one commit: what a run that ends in the middle leaves, the tidying of
// temporary files next to a live writer, one commit at a time per
// directory, and targets that aren't regular files.

#include "files/file_commit.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "screens/save_fixture.h"
#include "support/scoped_env.h"

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> FilesIn(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir))
    files[entry.path().filename().string()] = entry.is_regular_file() ? ReadBytes(entry.path()) : "<other>";
  return files;
}

const std::map<std::string, std::string> kOldPair = {{"A.SVY", "old record"}, {"A.Q-A", "old script"}};

// The fault the next Commit passes to CommitFiles.
CommitFault testFault = nullptr;
void SetCommitFaultForTesting(CommitFault fault) { testFault = fault; }

CommitResult Commit(const std::vector<FileToWrite>& files, std::function<bool()> whenStaged = {}) {
  CommitOptions options;
  options.fault = testFault;
  options.whenStaged = std::move(whenStaged);
  return CommitFiles(files, options);
}

struct CommitTest : ::testing::Test {
  ScratchDir dir;
  void TearDown() override { SetCommitFaultForTesting(nullptr); }
  void WriteOldPair() {
    for (const auto& [name, bytes] : kOldPair) WriteBytes(name, bytes);
  }
  static std::vector<FileToWrite> NewPair() { return {{"A.SVY", "new record", {}}, {"A.Q-A", "new script", {}}}; }
};

// What the disk held when the end clean-up ran, and the run "ended".
std::map<std::string, std::string> atEnd;
struct RunEnded {};

[[noreturn]] void EndTheRunNow() {
  RemoveLiveTemporaries();
  atEnd = FilesIn(".");
  throw RunEnded{};
}

// A run that ends at any moment of the commit (a fatal signal, Ctrl-Break
// in the echo) leaves the old pair whole and no temporary file; the end
// clean-up puts back a target that was already replaced.
TEST_F(CommitTest, TheEndCleanUpLeavesTheOldPairWhereverTheRunEnds) {
  struct Case {
    const char* name;
    CommitStep step;
    std::size_t file;
  };
  const Case cases[] = {
      {"writing the first file", CommitStep::Write, 0},      {"closing the second file", CommitStep::Close, 1},
      {"keeping the old first target", CommitStep::Keep, 0}, {"before the first rename", CommitStep::Rename, 0},
      {"between the renames", CommitStep::Rename, 1},
  };
  static CommitStep endStep;
  static std::size_t endFile;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteOldPair();
    endStep = c.step;
    endFile = c.file;
    SetCommitFaultForTesting([](CommitStep step, std::size_t file) -> int {
      if (step == endStep && file == endFile) EndTheRunNow();
      return 0;
    });
    atEnd.clear();
    EXPECT_THROW(Commit(NewPair()), RunEnded);
    EXPECT_EQ(atEnd, kOldPair);
    EXPECT_EQ(FilesIn("."), kOldPair);
  }
  // Ended inside the echo, once both temporary files are complete.
  SetCommitFaultForTesting(nullptr);
  atEnd.clear();
  EXPECT_THROW(Commit(NewPair(),
                      []() -> bool {
                        EndTheRunNow();
                        return true;
                      }),
               RunEnded);
  EXPECT_EQ(atEnd, kOldPair);
  // And nothing is left listed: a later clean-up touches nothing.
  const auto saved = Commit(NewPair());
  ASSERT_TRUE(saved.ok()) << saved.message;
  RemoveLiveTemporaries();
  EXPECT_EQ(FilesIn("."), (std::map<std::string, std::string>{{"A.SVY", "new record"}, {"A.Q-A", "new script"}}));
}

// A commit that the caller stops once the files are staged (a Ctrl-Break
// seen in the echo) replaces nothing, leaves no temporary file, and the
// directory is free for the next commit at once.
TEST_F(CommitTest, StoppedWhenStagedReplacesNothing) {
  WriteOldPair();
  const CommitResult stopped = Commit(NewPair(), [] { return false; });
  EXPECT_EQ(stopped.error, ECANCELED);
  EXPECT_EQ(stopped.replaced, 0u);
  EXPECT_EQ(FilesIn("."), kOldPair);
  const CommitResult next = Commit({{"B.RCV", "kept", {}}});
  ASSERT_TRUE(next.ok()) << next.message;
}

// Where the file system has no hard links, the old target is kept as a
// copy; the commit succeeds and leaves nothing else behind.
TEST_F(CommitTest, WithoutHardLinksTheOldTargetIsKeptAsACopy) {
  WriteOldPair();
  SetCommitFaultForTesting([](CommitStep step, std::size_t) { return step == CommitStep::Keep ? EPERM : 0; });
  const CommitResult result = Commit(NewPair());
  ASSERT_TRUE(result.ok()) << result.message;
  EXPECT_EQ(FilesIn("."), (std::map<std::string, std::string>{{"A.SVY", "new record"}, {"A.Q-A", "new script"}}));
}

// The tidying after a commit removes a temporary file that a killed run
// left, but not one whose writer is still alive (it holds the file's flock).
TEST_F(CommitTest, TidyingSparesTheTemporaryFileOfALiveWriter) {
  WriteBytes("A.SVY.askwrite-dead00", "left by a killed run");
  WriteBytes("A.SVY.askwrite-live00", "being written");
  const int live = ::open("A.SVY.askwrite-live00", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(live, 0);
  ASSERT_EQ(::flock(live, LOCK_EX), 0);
  const CommitResult result = Commit({{"A.SVY", "new", {}}});
  ASSERT_TRUE(result.ok()) << result.message;
  EXPECT_EQ(FilesIn("."),
            (std::map<std::string, std::string>{{"A.SVY", "new"}, {"A.SVY.askwrite-live00", "being written"}}));
  ::close(live);
}

// Two programs committing pairs into one directory at the same moment: each
// commit is whole, so after both the pair comes from one of them, and both
// report success.
TEST_F(CommitTest, TwoWritersInOneDirectoryNeverMixThePair) {
  constexpr int kRounds = 40;
  int mixed = 0;
  for (int round = 0; round < kRounds; ++round) {
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    pid_t children[2];
    for (int writer = 0; writer < 2; ++writer) {
      children[writer] = ::fork();
      if (children[writer] == 0) {
        ::close(start[1]);
        char go;
        if (::read(start[0], &go, 1) != 0) ::_exit(9);  // both start when the pipe closes
        // A pause between the two renames gives the other writer every
        // chance to come in between.
        SetCommitFaultForTesting([](CommitStep step, std::size_t file) {
          if (step == CommitStep::Rename && file == 1) ::usleep(3000);
          return 0;
        });
        const std::string tag = "writer " + std::to_string(writer);
        // Big enough that the writes overlap.
        const std::string record = tag + std::string(200000, 'r');
        const std::string script = tag + std::string(200000, 's');
        ::_exit(Commit({{"A.SVY", record, {}}, {"A.Q-A", script, {}}}).ok() ? 0 : 1);
      }
    }
    ::close(start[0]);
    ::close(start[1]);
    for (pid_t child : children) {
      int status = 0;
      ::waitpid(child, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round << ": status " << status;
    }
    const std::string record = ReadBytes("A.SVY");
    const std::string script = ReadBytes("A.Q-A");
    mixed += record.substr(0, 8) != script.substr(0, 8);
    EXPECT_EQ(FilesIn(".").size(), 2u) << "round " << round;
  }
  EXPECT_EQ(mixed, 0);
}

// A target that isn't a regular file is refused before anything is
// written, and stays what it was.
TEST_F(CommitTest, TargetsThatAreNotRegularFilesAreRefused) {
  struct Case {
    const char* name;
    std::function<void()> make;
    int error;
    const char* reason;
  };
  const Case cases[] = {
      {"FIFO", [] { ASSERT_EQ(::mkfifo("T", 0600), 0); }, EINVAL, "T: not a regular file"},
      {"directory", [] { fs::create_directory("T"); }, EISDIR, "T: Is a directory"},
      {"symbolic link to a device", [] { fs::create_symlink("/dev/null", "T"); }, EINVAL, "T: not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all("T");
    c.make();
    const fs::file_status before = fs::symlink_status("T");
    const CommitResult result = Commit({{"T", "bytes", {}}});
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(result.step, CommitStep::Create);
    EXPECT_EQ(result.message, c.reason);
    EXPECT_EQ(fs::symlink_status("T").type(), before.type());
    EXPECT_EQ(FilesIn(".").size(), 1u);  // no temporary file
  }
}

// --- Sweeps: the commit of three files ended at each of its steps.

const std::vector<std::string> kTargets = {"A.SVY", "A.Q-A", "B.Q-A"};

void WriteOldSet() {
  for (const std::string& name : kTargets) WriteBytes(name, "old " + name);
}
std::vector<FileToWrite> NewSet() {
  std::vector<FileToWrite> files;
  for (const std::string& name : kTargets) files.push_back({name, "new " + name, {}, {}});
  return files;
}

// "old", "new", or "mixed" with what is on disk; "stray" when anything but
// the targets is in the directory.
std::string SetOnDisk() {
  std::map<std::string, std::string> files = FilesIn(".");
  int olds = 0, news = 0;
  for (const std::string& name : kTargets) {
    olds += files[name] == "old " + name;
    news += files[name] == "new " + name;
    files.erase(name);
  }
  if (!files.empty()) return "stray " + files.begin()->first;
  if (olds == 3) return "old";
  if (news == 3) return "new";
  return "mixed";
}

// The child's seam: counts the steps and ends the process at one of them.
int endAtStep = -1;
int endSignal = SIGKILL;
int stepsSeen = 0;
int CountedStep(CommitStep, std::size_t) {
  if (stepsSeen++ == endAtStep) ::raise(endSignal);
  return 0;
}

// Commits the new set in a child that ends with sig at step number at
// (never, when at is past the last step); returns its wait status.
int CommitInChild(int sig, int at) {
  const pid_t child = ::fork();
  if (child == 0) {
    EndCommitsOnSignals();
    endAtStep = at;
    endSignal = sig;
    CommitOptions options;
    options.fault = CountedStep;
    ::_exit(CommitFiles(NewSet(), options).ok() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

std::vector<int> TerminatingSignals() {
  std::vector<int> signals = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                              SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
                              SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGSYS,  SIGPWR,  SIGSTKFLT};
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) signals.push_back(sig);
  return signals;
}

// A sweep runs many commits, each with its flushes; a memory file system,
// where there is one, keeps them cheap.
std::optional<std::string> MemoryTmpdir() {
  if (::access("/dev/shm", W_OK) == 0) return std::string("/dev/shm");
  const char* tmpdir = std::getenv("TMPDIR");
  return tmpdir ? std::optional<std::string>(tmpdir) : std::nullopt;
}

struct SweepCount {
  int points = 0, mixed = 0, stray = 0, old = 0, fresh = 0;
  void Add(const std::string& onDisk) {
    ++points;
    mixed += onDisk == "mixed";
    stray += onDisk.starts_with("stray");
    old += onDisk == "old";
    fresh += onDisk == "new";
  }
};

// SIGKILL at each step, then the next run (which first looks for a
// journal): the set is all old or all new, and nothing else is left.
TEST_F(CommitTest, AKillAtAnyStepLeavesTheNextRunAWholeSetAndNoTemporaryFile) {
  ScopedEnv tmpdir("TMPDIR", MemoryTmpdir());
  ScratchDir memory;
  SweepCount count;
  for (int at = 0;; ++at) {
    SCOPED_TRACE("killed at step " + std::to_string(at));
    WriteOldSet();
    const int status = CommitInChild(SIGKILL, at);
    if (WIFEXITED(status)) {
      EXPECT_EQ(WEXITSTATUS(status), 0);
      break;  // past the last step
    }
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    const std::vector<std::string> said = RecoverCommits(kTargets);
    const std::string onDisk = SetOnDisk();
    count.Add(onDisk);
    EXPECT_TRUE(onDisk == "old" || onDisk == "new") << onDisk;
    // Once the journal is written, the next run says what it did.
    if (FilesIn(".").size() == 3 && onDisk == "new") {
      EXPECT_FALSE(said.empty());
    }
  }
  EXPECT_GT(count.points, 15);
  EXPECT_GT(count.fresh, 0);
  std::cout << "kill sweep: " << count.points << " steps, " << count.old << " old, " << count.fresh << " new, "
            << count.mixed << " mixed, " << count.stray << " stray\n";
  EXPECT_EQ(count.mixed + count.stray, 0);
}

// Every signal that ends the process, at each step: the clean-up leaves the
// old set before the last rename and the new one after it, never a mix, and
// no temporary file or journal, without any later run.
TEST_F(CommitTest, ASignalAtAnyStepLeavesAWholeSetAndNothingElse) {
  ScopedEnv tmpdir("TMPDIR", MemoryTmpdir());
  ScratchDir memory;
  SweepCount count;
  int steps = 0;
  {
    WriteOldSet();
    ASSERT_EQ(CommitInChild(0, -1), 0);
    // The steps of one commit, counted by a child that ends at none.
    const pid_t child = ::fork();
    if (child == 0) {
      CommitOptions options;
      options.fault = CountedStep;
      CommitFiles(NewSet(), options);
      ::_exit(stepsSeen);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    steps = WEXITSTATUS(status);
  }
  ASSERT_GT(steps, 15);
  for (const int sig : TerminatingSignals()) {
    for (int at = 0; at < steps; ++at) {
      WriteOldSet();
      const int status = CommitInChild(sig, at);
      const std::string onDisk = SetOnDisk();
      count.Add(onDisk);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "signal " << sig << " at " << at << ": " << status;
      EXPECT_TRUE(onDisk == "old" || onDisk == "new") << "signal " << sig << " at step " << at << ": " << onDisk;
    }
  }
  std::cout << "signal sweep: " << TerminatingSignals().size() << " signals x " << steps << " steps = " << count.points
            << " runs, " << count.old << " old, " << count.fresh << " new, " << count.mixed << " mixed, " << count.stray
            << " stray\n";
  EXPECT_EQ(count.mixed + count.stray, 0);
}

// A stat of the old target that fails (EIO) is an error: the commit stops
// before anything is written, even when a later rename would fail too, and
// the old file is never taken for "none" and removed.
TEST_F(CommitTest, AFailedStatOfTheOldTargetIsAnErrorNotNoOldFile) {
  WriteOldPair();
  SetCommitFaultForTesting([](CommitStep step, std::size_t file) {
    if (step == CommitStep::Inspect && file == 0) return EIO;
    if (step == CommitStep::Rename && file == 1) return EACCES;
    return 0;
  });
  const CommitResult result = Commit(NewPair());
  EXPECT_EQ(result.error, EIO);
  EXPECT_EQ(result.step, CommitStep::Inspect);
  EXPECT_EQ(result.replaced, 0u);
  EXPECT_EQ(FilesIn("."), kOldPair);
}

// The old record kept under its own name when it could not go back is
// named in the message as the sysop's copy; no later commit or look for
// journals removes it.
TEST_F(CommitTest, ARescueCopyNamedInTheMessageIsNeverRemoved) {
  WriteOldPair();
  SetCommitFaultForTesting([](CommitStep step, std::size_t file) {
    if (step == CommitStep::Rename && file == 1) return EACCES;
    if (step == CommitStep::Restore && file == 0) return EIO;
    return 0;
  });
  const CommitResult failed = Commit(NewPair());
  ASSERT_FALSE(failed.ok());
  const std::size_t at = failed.message.find("its old content is in ./");
  ASSERT_NE(at, std::string::npos) << failed.message;
  const std::string rescue = failed.message.substr(at + 24, failed.message.find(';', at) - at - 24);
  EXPECT_EQ(ReadBytes(rescue), "old record");
  SetCommitFaultForTesting(nullptr);
  RecoverCommits({"A.SVY", "A.Q-A"});
  ASSERT_TRUE(Commit(NewPair()).ok());
  ASSERT_TRUE(Commit(NewPair()).ok());
  EXPECT_EQ(ReadBytes(rescue), "old record");
}

// A directory on the way swapped for a symbolic link before the commit
// opens it is refused, and one swapped while the commit runs changes
// nothing: every file lands in the directory that was opened.
TEST_F(CommitTest, ADirectorySwappedForALinkRedirectsNothing) {
  fs::create_directories("C/RA/ASKWRITE");
  fs::create_directories("elsewhere");
  const std::vector<FileToWrite> files = {{"C/RA/ASKWRITE/F.SVY", "record", "C:\\RA\\ASKWRITE\\F.SVY", "C"},
                                          {"C/RA/ASKWRITE/F.Q-A", "script", "C:\\RA\\ASKWRITE\\F.Q-A", "C"}};
  // Swapped while the temporary files are written.
  static bool swapped;
  swapped = false;
  SetCommitFaultForTesting([](CommitStep step, std::size_t file) {
    if (step == CommitStep::Write && file == 1 && !swapped) {
      fs::rename("C/RA/ASKWRITE", "C/RA/MOVED");
      fs::create_directory_symlink(fs::absolute("elsewhere"), "C/RA/ASKWRITE");
      swapped = true;
    }
    return 0;
  });
  const CommitResult result = Commit(files);
  ASSERT_TRUE(result.ok()) << result.message;
  EXPECT_EQ(FilesIn("elsewhere").size(), 0u);
  EXPECT_EQ(FilesIn("C/RA/MOVED"), (std::map<std::string, std::string>{{"F.SVY", "record"}, {"F.Q-A", "script"}}));
  // With the link in place before, nothing is written through it.
  SetCommitFaultForTesting(nullptr);
  const CommitResult refused = Commit(files);
  EXPECT_EQ(refused.error, ELOOP);
  EXPECT_EQ(refused.message, "C:\\RA\\ASKWRITE\\F.SVY: a directory on the way is a symbolic link");
  EXPECT_EQ(FilesIn("elsewhere").size(), 0u);
}

}  // namespace
