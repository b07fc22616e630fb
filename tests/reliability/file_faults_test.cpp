// Faults while the configuration and the questionnaire are written: a full
// disk, a process killed in mid-write, a drive with no mapping. After each
// the old files hold exactly what they held or exactly the new content, and
// only a killed write leaves a temporary file, which the next write that
// succeeds removes.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "config/config_file.h"
#include "config/settings.h"
#include "questionnaire/definition_file.h"
#include "screens/save_fixture.h"

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> Files(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    files[fs::relative(entry.path(), root).string()] = entry.is_regular_file() ? ReadBytes(entry.path()) : "<dir>";
  return files;
}

int TempsBeside(const fs::path& dir, const std::string& target) {
  int temps = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    temps += name.size() == target.size() + 16 && name.rfind(target + ".askwrite-", 0) == 0;
  }
  return temps;
}

// The configuration the tests start from, and the settings they save.
const std::string kOldConfig = [] {
  std::string record(86, '\0');
  record[0] = 4;
  record.replace(1, 4, "OLD\\");
  record[82] = 1;
  return record;
}();

void NewSettings(Run& run) {
  run.settings.qaPath.Assign("C:\\NEW\\");
  run.settings.svyPath.Assign("C:\\NEW\\SVY\\");
  run.settings.useMarkoffs = 0;
  run.settings.askBeforeSaving = 1;
  run.settings.justifyLabels = 1;
  run.settings.monochrome = 1;
}

// Runs fn in a child with the file size limit (RLIM_INFINITY for none);
// SIGXFSZ keeps its default action, so the child dies at the first write
// beyond the limit as if killed there, unless ignoreXfsz.
int InChild(rlim_t limit, bool ignoreXfsz, const std::function<int()>& fn) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (ignoreXfsz) std::signal(SIGXFSZ, SIG_IGN);
    if (limit != RLIM_INFINITY) {
      rlimit lowered{limit, limit};
      if (::setrlimit(RLIMIT_FSIZE, &lowered) != 0) ::_exit(120);
    }
    ::_exit(fn());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

struct ConfigFaultTest : SaveFixture {};

TEST_F(ConfigFaultTest, FullDiskLeavesTheOldFileAndNoTemporaryFile) {
  WriteBytes(kConfigFileName, kOldConfig);
  const int status = InChild(40, true, [&] {
    NewSettings(run);
    return SaveConfig(run.settings).error().number;
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 0);  // the error number came back
  EXPECT_EQ(Files("."), (std::map<std::string, std::string>{{kConfigFileName, kOldConfig}}));
}

// Killed at the write past byte 40: the old file stays whole; the cut
// temporary file is removed by the next save.
TEST_F(ConfigFaultTest, KilledInTheWriteLeavesTheOldFileAndTheNextSaveTidiesUp) {
  WriteBytes(kConfigFileName, kOldConfig);
  const int status = InChild(40, false, [&] {
    NewSettings(run);
    return SaveConfig(run.settings).error().number;
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
  EXPECT_EQ(ReadBytes(kConfigFileName), kOldConfig);
  EXPECT_EQ(TempsBeside(".", kConfigFileName), 1);
  NewSettings(run);
  ASSERT_TRUE(SaveConfig(run.settings).ok());
  EXPECT_EQ(TempsBeside(".", kConfigFileName), 0);
  EXPECT_EQ(ReadBytes(kConfigFileName).size(), 86u);
}

// The child saves over and over until it is killed, so every kill lands
// somewhere inside a save: in the write, the flush, the rename or the tidying.
TEST_F(ConfigFaultTest, KilledAtRandomTimesTheFileIsOldOrNew) {
  NewSettings(run);
  ASSERT_TRUE(SaveConfig(run.settings).ok());
  const std::string newConfig = ReadBytes(kConfigFileName);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(SaveConfig(run.settings).ok());
  const long oneSave =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count() / 10;

  std::mt19937 random(86);
  constexpr int kRuns = 60;
  int partial = 0, leftTemps = 0, stillOld = 0;
  for (int round = 0; round < kRuns; ++round) {
    WriteBytes(kConfigFileName, kOldConfig);
    const pid_t child = ::fork();
    if (child == 0) {
      for (;;)
        if (!SaveConfig(run.settings)) ::_exit(1);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<long>(0, 3 * oneSave)(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "run " << round << ": status " << status;
    const std::string now = ReadBytes(kConfigFileName);
    if (now != kOldConfig && now != newConfig) ++partial;
    stillOld += now == kOldConfig;
    leftTemps += TempsBeside(".", kConfigFileName) > 0;
  }
  EXPECT_EQ(partial, 0);
  std::cout << "killed SaveConfig runs: " << kRuns << "; partial files: " << partial << "; old file kept: " << stillOld
            << "; runs that left a temporary file: " << leftTemps << "\n";
  ASSERT_TRUE(SaveConfig(run.settings).ok());
  EXPECT_EQ(Files("."), (std::map<std::string, std::string>{{kConfigFileName, newConfig}}));
}

// A prefix on a drive with no mapping: nothing is written, not even the
// file whose prefix is mapped.
struct DriveCase {
  const char* name;
  const char* qa;
  const char* svy;
  const char* reportedPath;
};
void PrintTo(const DriveCase& c, std::ostream* os) { *os << c.name; }

struct UnmappedDriveTest : SaveFixture, ::testing::WithParamInterface<DriveCase> {};

TEST_P(UnmappedDriveTest, SaveWritesNothingAndNamesTheVariable) {
  const DriveCase& c = GetParam();
  fs::create_directories(dir.path() / "c" / "OUT");
  WriteBytes(dir.path() / "c" / "OUT" / "FILENAME.Q-A", "old script\r\n");
  WriteBytes(dir.path() / "c" / "OUT" / "FILENAME.SVY", std::string(kDefinitionRecordSize, 'x'));
  ::setenv("ASKWRITE_DRIVE_C", (dir.path() / "c").c_str(), 1);
  ::unsetenv("ASKWRITE_DRIVE_Q");
  SetUpWorkedExample(run);
  run.settings.qaPath.Assign(c.qa);
  run.settings.svyPath.Assign(c.svy);
  const auto before = Files(dir.path());
  RunScreenHeadless(run, "S<Enter><Space><Esc>", EntryMenu);
  ::unsetenv("ASKWRITE_DRIVE_C");
  EXPECT_FALSE(run.ended);
  EXPECT_EQ(Files(dir.path()), before);
  const std::string report = Row(run.Before(2), 1) + Row(run.Before(2), 2);
  EXPECT_EQ(report.rfind(std::string("Error writing to file - ") + c.reportedPath, 0), 0u) << report;
  EXPECT_NE(report.find("ASKWRITE_DRIVE_Q"), std::string::npos) << report;
}

INSTANTIATE_TEST_SUITE_P(Drives, UnmappedDriveTest,
                         ::testing::Values(DriveCase{"Script", "Q:\\OUT\\", "C:\\OUT\\", "Q:\\OUT\\FILENAME.Q-A"},
                                           DriveCase{"Definition", "C:\\OUT\\", "Q:\\OUT\\", "Q:\\OUT\\FILENAME.SVY"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
