// Save killed with SIGKILL at many points: each target must afterwards hold
// exactly its old bytes or exactly the new ones, never a mix or a cut file.
// A kill may leave temporary files and the journal; the next run finishes
// or rolls the save back, so the pair is whole and nothing else is left.
//
// Half the runs are killed at the k-th screen write of Save (the console is
// asked for Ctrl-Break at each), which hits every line of the echo, once
// both temporary files are complete; the other half after a delay, which
// also hits the writing, the flushes and the renames. Both come from a fixed seed, so a failure can be rerun.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "files/file_commit.h"
#include "questionnaire/definition_file.h"
#include "screens/save_fixture.h"
#include "screens/save_screen.h"
#include "script/script_writer.h"

namespace fs = std::filesystem;

namespace {

// Kills its own process at the given break check; counts the checks.
class KillingConsole : public HeadlessConsole {
 public:
  long killAt = -1;
  long checks = 0;
  bool BreakRequested() override {
    if (checks++ == killAt) ::raise(SIGKILL);
    return false;
  }
};

const std::string kOldScript = "old script\r\n";
const std::string kOldRecord(kDefinitionRecordSize, 'x');

void SetUpLargeQuestionnaire(Run& run) {
  SetUpWorkedExample(run);
  for (int q = 1; q <= 20; ++q) SetSlot(run, q, std::string(55, static_cast<char>('A' + q)), "Label", "40");
  SetSwitches(run, 1, 0, 1);
}

// Runs Save in a child on a run with the questionnaire and settings of the
// parent's; killAt < 0 lets it finish; killAfter >= 0 has the parent kill it
// after that time. Returns the child's wait status.
int SaveInChild(const Run& parent, long killAt, std::chrono::microseconds killAfter) {
  const pid_t child = ::fork();
  if (child == 0) {
    KillingConsole console;
    console.killAt = killAt;
    Run run(console);
    run.questionnaire = parent.questionnaire;
    run.settings = parent.settings;
    run.commitFault = parent.commitFault;
    try {
      if (SaveQuestionnaire(run) == SaveOutcome::Saved) ::_exit(0);
    } catch (const ProgramEnded&) {
      ::_exit(3);
    } catch (...) {
      ::_exit(4);
    }
    ::_exit(5);  // Save refused or failed
  }
  if (killAfter.count() >= 0) {
    std::this_thread::sleep_for(killAfter);
    ::kill(child, SIGKILL);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

struct KilledSaveTest : SaveFixture {};

TEST_F(KilledSaveTest, EachTargetIsOldOrNewAfterAKillAndTheNextSaveRemovesTheTemps) {
  SetUpLargeQuestionnaire(run);
  // The new content, and how many break checks and how long a whole Save takes.
  fs::create_directories(dir.path() / "ref");
  run.settings.qaPath.Assign("ref\\");
  run.settings.svyPath.Assign("ref\\");
  long checks = 0;
  {
    KillingConsole console;
    ::Run ref(console);
    ref.questionnaire = run.questionnaire;
    ref.settings = run.settings;
    EXPECT_EQ(SaveQuestionnaire(ref), SaveOutcome::Saved);
    checks = console.checks;
  }
  const std::string newScript = ReadBytes(dir.path() / "ref" / "FILENAME.Q-A");
  const std::string newRecord = ReadBytes(dir.path() / "ref" / "FILENAME.SVY");
  ASSERT_GT(checks, 100);
  ASSERT_EQ(newRecord.size(), kDefinitionRecordSize);

  fs::create_directories(dir.path() / "out");
  run.settings.qaPath.Assign("out\\");
  run.settings.svyPath.Assign("out\\");
  const fs::path out = dir.path() / "out";
  auto timed = std::chrono::steady_clock::now();
  ASSERT_EQ(SaveInChild(run, -1, std::chrono::microseconds(-1)), 0);
  const auto wholeSave =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - timed);

  std::mt19937 random(20261220);
  // Every kill at a break check lands; a delayed one may come after Save
  // finished, so the loop runs until 60 runs were killed.
  constexpr int kKilledRuns = 60;
  int runs = 0, killed = 0, runsLeavingTemps = 0, partial = 0, bothOld = 0, bothNew = 0, mixed = 0, finished = 0;
  for (int round = 0; killed < kKilledRuns && round < 10 * kKilledRuns; ++round, ++runs) {
    WriteBytes(out / "FILENAME.Q-A", kOldScript);
    WriteBytes(out / "FILENAME.SVY", kOldRecord);
    int status;
    if (round % 2 == 0) {
      status =
          SaveInChild(run, std::uniform_int_distribution<long>(0, checks - 1)(random), std::chrono::microseconds(-1));
    } else {
      const long upTo = wholeSave.count();
      status = SaveInChild(run, -1, std::chrono::microseconds(std::uniform_int_distribution<long>(0, upTo)(random)));
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
      ++killed;
    else if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
      ++finished;
    else
      ADD_FAILURE() << "run " << round << ": Save ended with status " << status;

    // Each file is whole, old or new, even before the next run.
    const std::string script = ReadBytes(out / "FILENAME.Q-A");
    const std::string record = ReadBytes(out / "FILENAME.SVY");
    const bool scriptOk = script == kOldScript || script == newScript;
    const bool recordOk = record == kOldRecord || record == newRecord;
    if (!scriptOk || !recordOk) {
      ++partial;
      ADD_FAILURE() << "round " << round << ": script " << script.size() << " bytes, record " << record.size();
    }
    int left = 0;
    for (const auto& entry : fs::directory_iterator(out)) {
      const std::string file = entry.path().filename().string();
      left += file != "FILENAME.Q-A" && file != "FILENAME.SVY";
    }
    if (WIFSIGNALED(status) && left > 0) ++runsLeavingTemps;
    // The next run finishes or rolls back what the kill left: the pair is
    // whole, and nothing else is left beside it.
    RecoverCommits({(out / "FILENAME.SVY").string(), (out / "FILENAME.Q-A").string()});
    const std::string nextScript = ReadBytes(out / "FILENAME.Q-A");
    const std::string nextRecord = ReadBytes(out / "FILENAME.SVY");
    bothOld += nextScript == kOldScript && nextRecord == kOldRecord;
    bothNew += nextScript == newScript && nextRecord == newRecord;
    if ((nextScript == kOldScript) != (nextRecord == kOldRecord)) {
      ++mixed;
      ADD_FAILURE() << "round " << round << ": a mixed pair";
    }
    for (const auto& entry : fs::directory_iterator(out)) {
      const std::string file = entry.path().filename().string();
      EXPECT_TRUE(file == "FILENAME.Q-A" || file == "FILENAME.SVY") << "round " << round << ": " << file;
    }
  }

  EXPECT_EQ(killed, kKilledRuns);
  EXPECT_EQ(partial, 0);
  EXPECT_EQ(mixed, 0);
  std::cout << "save runs: " << runs << " (" << killed << " killed, " << finished
            << " finished first); partial files: " << partial << "; after the next run both old: " << bothOld
            << ", both new: " << bothNew << ", mixed: " << mixed
            << "; killed runs that left a journal or temporary files: " << runsLeavingTemps << "\n";

  ASSERT_EQ(SaveInChild(run, -1, std::chrono::microseconds(-1)), 0);
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(out)) files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"FILENAME.Q-A", "FILENAME.SVY"}));
  EXPECT_EQ(ReadBytes(out / "FILENAME.Q-A"), newScript);
  EXPECT_EQ(ReadBytes(out / "FILENAME.SVY"), newRecord);
}

// Save's commit killed at each of its steps in turn (the seam raises
// SIGKILL there), each followed by the next run: the pair is all old or all
// new, with nothing beside it.
int saveKillAt = -1;
int saveSteps = 0;
int KillAtSaveStep(CommitStep, std::size_t) {
  if (saveSteps++ == saveKillAt) ::raise(SIGKILL);
  return 0;
}

TEST_F(KilledSaveTest, AKillAtEachStepOfTheCommitLeavesTheNextRunAWholePair) {
  SetUpLargeQuestionnaire(run);
  fs::create_directories(dir.path() / "out");
  run.settings.qaPath.Assign("out\\");
  run.settings.svyPath.Assign("out\\");
  const fs::path out = dir.path() / "out";
  run.commitFault = KillAtSaveStep;
  int points = 0, old = 0, fresh = 0, mixed = 0, stray = 0;
  for (saveKillAt = 0;; ++saveKillAt) {
    WriteBytes(out / "FILENAME.Q-A", kOldScript);
    WriteBytes(out / "FILENAME.SVY", kOldRecord);
    saveSteps = 0;
    const int status = SaveInChild(run, -1, std::chrono::microseconds(-1));
    if (WIFEXITED(status)) {
      EXPECT_EQ(WEXITSTATUS(status), 0);
      break;
    }
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    ++points;
    RecoverCommits({(out / "FILENAME.SVY").string(), (out / "FILENAME.Q-A").string()});
    const bool scriptOld = ReadBytes(out / "FILENAME.Q-A") == kOldScript;
    const bool recordOld = ReadBytes(out / "FILENAME.SVY") == kOldRecord;
    old += scriptOld && recordOld;
    fresh += !scriptOld && !recordOld;
    mixed += scriptOld != recordOld;
    for (const auto& entry : fs::directory_iterator(out)) {
      const std::string file = entry.path().filename().string();
      stray += file != "FILENAME.Q-A" && file != "FILENAME.SVY";
    }
  }
  run.commitFault = nullptr;
  std::cout << "save kill sweep: " << points << " steps, " << old << " old, " << fresh << " new, " << mixed
            << " mixed, " << stray << " stray files\n";
  EXPECT_GT(points, 15);
  EXPECT_GT(fresh, 0);
  EXPECT_EQ(mixed, 0);
  EXPECT_EQ(stray, 0);
}

}  // namespace
