// The one commit: what a run that ends in the middle leaves, the tidying of
// temporary files next to a live writer, one commit at a time per
// directory, and targets that aren't regular files.

#include "config/file_commit.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "questionnaire/save_fixture.h"

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> FilesIn(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir))
    files[entry.path().filename().string()] = entry.is_regular_file() ? ReadBytes(entry.path()) : "<other>";
  return files;
}

const std::map<std::string, std::string> kOldPair = {{"A.SVY", "old record"}, {"A.Q-A", "old script"}};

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
      {"writing the first file", CommitStep::Write, 0},
      {"closing the second file", CommitStep::Close, 1},
      {"keeping the old first target", CommitStep::Keep, 0},
      {"before the first rename", CommitStep::Rename, 0},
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
    EXPECT_THROW(CommitFiles(NewPair()), RunEnded);
    EXPECT_EQ(atEnd, kOldPair);
    EXPECT_EQ(FilesIn("."), kOldPair);
  }
  // Ended inside the echo, once both temporary files are complete.
  SetCommitFaultForTesting(nullptr);
  atEnd.clear();
  EXPECT_THROW(CommitFiles(NewPair(), []() -> bool {
                 EndTheRunNow();
                 return true;
               }),
               RunEnded);
  EXPECT_EQ(atEnd, kOldPair);
  // And nothing is left listed: a later clean-up touches nothing.
  const auto saved = CommitFiles(NewPair());
  ASSERT_TRUE(saved.ok()) << saved.message;
  RemoveLiveTemporaries();
  EXPECT_EQ(FilesIn("."), (std::map<std::string, std::string>{{"A.SVY", "new record"}, {"A.Q-A", "new script"}}));
}

// A commit that the caller stops once the files are staged (a Ctrl-Break
// seen in the echo) replaces nothing, leaves no temporary file, and the
// directory is free for the next commit at once.
TEST_F(CommitTest, StoppedWhenStagedReplacesNothing) {
  WriteOldPair();
  const CommitResult stopped = CommitFiles(NewPair(), [] { return false; });
  EXPECT_EQ(stopped.error, ECANCELED);
  EXPECT_EQ(stopped.replaced, 0u);
  EXPECT_EQ(FilesIn("."), kOldPair);
  const CommitResult next = CommitFiles({{"B.RCV", "kept", {}}});
  ASSERT_TRUE(next.ok()) << next.message;
}

// Where the file system has no hard links, the old target is kept as a
// copy; the commit succeeds and leaves nothing else behind.
TEST_F(CommitTest, WithoutHardLinksTheOldTargetIsKeptAsACopy) {
  WriteOldPair();
  SetCommitFaultForTesting([](CommitStep step, std::size_t) { return step == CommitStep::Keep ? EPERM : 0; });
  const CommitResult result = CommitFiles(NewPair());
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
  const CommitResult result = CommitFiles({{"A.SVY", "new", {}}});
  ASSERT_TRUE(result.ok()) << result.message;
  EXPECT_EQ(FilesIn("."), (std::map<std::string, std::string>{{"A.SVY", "new"}, {"A.SVY.askwrite-live00", "being written"}}));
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
        ::_exit(CommitFiles({{"A.SVY", record, {}}, {"A.Q-A", script, {}}}).ok() ? 0 : 1);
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
    const CommitResult result = CommitFiles({{"T", "bytes", {}}});
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(result.step, CommitStep::Create);
    EXPECT_EQ(result.message, c.reason);
    EXPECT_EQ(fs::symlink_status("T").type(), before.type());
    EXPECT_EQ(FilesIn(".").size(), 1u);  // no temporary file
  }
}

}  // namespace
