#include "app/load_config.h"
#include "config/config_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "config/settings.h"
#include "config_test_files.h"
#include "textscreen/drawing.h"
#include "support/headless_run.h"

namespace {

using namespace config_test;

struct ConfigFileTest : ::testing::Test {
  ScratchDir dir;
  HeadlessRun run;
};

// The switches are ints, not bools, so that a stored 2 is compared as 2 and not as true. Values
// are given by position, and swapped switches would still compile.
struct Settings {
  std::string qa, svy;
  int markoffs, ask, justify, mono;
};

Settings Current(const Run& run) {
  return {run.settings.qaPath.Str(),    run.settings.svyPath.Str(), run.settings.useMarkoffs,
          run.settings.askBeforeSaving, run.settings.justifyLabels, run.settings.monochrome};
}

void ExpectSettings(const Run& run, const Settings& want) {
  EXPECT_EQ(run.settings.qaPath.Str(), want.qa);
  EXPECT_EQ(run.settings.svyPath.Str(), want.svy);
  EXPECT_EQ(run.settings.useMarkoffs, want.markoffs);
  EXPECT_EQ(run.settings.askBeforeSaving, want.ask);
  EXPECT_EQ(run.settings.justifyLabels, want.justify);
  EXPECT_EQ(run.settings.monochrome, want.mono);
}

const Settings kDefaults{"C:\\RA\\", "C:\\RA\\ASKWRITE\\", 1, 0, 1, 0};

// The record is 86 bytes: at 85 the file is replaced by the defaults and LoadConfig returns true;
// at 86 or more the first 86 count and the file is left untouched, extra bytes included.
TEST_F(ConfigFileTest, RecordTable) {
  const std::string custom = RecordBytes("D:\\BBS\\", "", 0, 1, 0, 1);
  std::string overlong = RecordBytes("", "X:\\", 1, 1, 1, 0);
  // Byte 0 is the length of the first path and bytes 1 to 40 are its text. A length of 200 must
  // load as the 40 characters there are, with the second path and the switches after it still read
  // from their own places.
  overlong[0] = static_cast<char>(200);  // a length above the capacity
  overlong.replace(1, 40, std::string(40, 'Q'));
  struct Case {
    std::string name;
    // No file and an empty file are separate cases, so an empty string can't stand for both.
    std::optional<std::string> file;  // nothing: no file at all
    bool created;
    Settings loaded;
    std::string onDisk;  // empty: the file as it was
  };
  const std::vector<Case> cases = {
      {"missing", std::nullopt, true, kDefaults, GoldenDefaultConfig()},
      {"empty", std::string(), true, kDefaults, GoldenDefaultConfig()},
      {"50 bytes", std::string(50, '\x07'), true, kDefaults, GoldenDefaultConfig()},
      {"85 bytes", custom.substr(0, 85), true, kDefaults, GoldenDefaultConfig()},
      {"86 bytes", custom, false, {"D:\\BBS\\", "", 0, 1, 0, 1}, ""},
      {"100 bytes", custom + std::string(14, '\xEE'), false, {"D:\\BBS\\", "", 0, 1, 0, 1}, ""},
      {"length over capacity", overlong, false, {std::string(40, 'Q'), "X:\\", 1, 1, 1, 0}, ""},
      {"switch bytes of 2", RecordBytes("", "", 2, 2, 2, 2), false, {"", "", 2, 2, 2, 2}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share the fixture's directory, so what the previous one left has to go first.
    std::filesystem::remove(kConfigFileName);
    if (c.file) WriteBytes(kConfigFileName, *c.file);
    HeadlessRun run;
    EXPECT_EQ(LoadConfig(run), c.created);
    ExpectSettings(run, c.loaded);
    // Any switch value but 0 selects the monochrome palette, so the record with 2 does too.
    EXPECT_EQ(run.palette.monochrome, c.loaded.mono != 0);
    EXPECT_EQ(ReadBytes(kConfigFileName), c.onDisk.empty() ? c.file : c.onDisk);
  }
}

TEST_F(ConfigFileTest, SaveWritesTheWorkingSettingsAndLeavesNoTemporaryFile) {
  WriteBytes(kConfigFileName, RecordBytes("OLD\\", "OLD\\", 1, 1, 1, 1) + "trailing bytes");
  ::chmod(kConfigFileName, 0640);
  run.settings.qaPath = CountedText<40>("E:\\Q\\");
  run.settings.svyPath = CountedText<40>("");
  run.settings.useMarkoffs = 0;
  run.settings.askBeforeSaving = 1;
  run.settings.justifyLabels = 2;  // kept as it is, whatever the screen shows
  run.settings.monochrome = 0;
  ASSERT_TRUE(SaveConfig(run.settings).ok());
  EXPECT_EQ(ReadBytes(kConfigFileName), RecordBytes("E:\\Q\\", "", 0, 1, 2, 0));
  struct stat st {};
  ::stat(kConfigFileName, &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // the replacement keeps the file's mode
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{kConfigFileName});

  // And it loads back as it was saved.
  const Settings saved = Current(run);
  HeadlessRun again;
  EXPECT_FALSE(LoadConfig(again));
  ExpectSettings(again, saved);
}

TEST_F(ConfigFileTest, SaveThatCannotReplaceTheFileReportsTheReason) {
  std::filesystem::create_directory(kConfigFileName);
  EXPECT_EQ(SaveConfig(run.settings).error().number, EISDIR);
  EXPECT_EQ(ConfigErrorReason(EISDIR), "Is a directory");
  EXPECT_EQ(ConfigErrorReason(kShortWriteError), "fewer than 86 bytes could be written");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{kConfigFileName});  // the temporary file is gone
}

TEST_F(ConfigFileTest, StartUpThatCannotCreateTheFileEndsWithTheErrorNumber) {
  // Not even root can replace a directory with a file.
  std::filesystem::create_directory(kConfigFileName);
  HeadlessRun run;
  RunProgramHeadless(run, " <Wait><Esc><Esc>");
  ASSERT_TRUE(run.ended) << run.exhausted;
  EXPECT_EQ(run.ended->exitCode, EISDIR);
  EXPECT_EQ(run.ended->kind, EndKind::Fatal);
  // The report gives the error number, which is also the exit code.
  EXPECT_EQ(run.ended->message, "askwrite: cannot create ASKWRITE.CFG: Is a directory (error 21)");
  EXPECT_EQ(run.console.KeysRead(), 0u);  // before the title screen
}

// ASKWRITE.CFG that is a FIFO or a link to a device: start-up neither waits
// for a writer nor reads the device, and the name is left as it is; the
// program ends with a message that says what the name is.
TEST_F(ConfigFileTest, StartUpRefusesAConfigurationThatIsNotARegularFile) {
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* message;
  };
  const Case cases[] = {
      {"FIFO", [&] { ASSERT_EQ(::mkfifo(kConfigFileName, 0600), 0); },
       "askwrite: cannot read ASKWRITE.CFG: not a regular file: a FIFO (error 22)"},
      {"link to a device", [&] { std::filesystem::create_symlink("/dev/zero", kConfigFileName); },
       "askwrite: cannot read ASKWRITE.CFG: not a regular file: a character device (error 22)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(kConfigFileName);
    c.make();
    const auto type = std::filesystem::symlink_status(kConfigFileName).type();
    HeadlessRun run;
    ::alarm(10);  // fail rather than hang
    RunProgramHeadless(run, " <Esc><Esc>");
    ::alarm(0);
    ASSERT_TRUE(run.ended) << run.exhausted;
    EXPECT_EQ(run.ended->exitCode, EINVAL);
    EXPECT_EQ(run.ended->kind, EndKind::Fatal);
    EXPECT_EQ(run.ended->message, c.message);
    EXPECT_EQ(run.console.KeysRead(), 0u);  // before the title screen
    EXPECT_EQ(std::filesystem::symlink_status(kConfigFileName).type(), type);
  }
}

// Runs fn in a child process without root's power to ignore permissions,
// and gives its exit code (or -1 when the child could not drop them).
int RunUnprivileged(const std::function<int()>& fn) {
  // Dropping root can't be undone, so it happens in a child and the test process keeps its rights.
  const pid_t child = ::fork();
  if (child == 0) {
    // The group goes first: once the user is no longer root, setgid would be refused. Code 120 is
    // reserved for this failure, so fn must not return it. _exit skips the exit handlers and
    // buffered output copied from the parent.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(120);
    ::_exit(fn());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 120) return -1;
  return WEXITSTATUS(status);
}

TEST_F(ConfigFileTest, ReadOnlyFileInReadOnlyDirectory) {
  const std::string valid = RecordBytes("D:\\BBS\\", "D:\\SVY\\", 0, 0, 0, 1);
  struct Case {
    std::string name;
    std::string file;
    int exitCode;  // 0: loaded; otherwise the fatal error's code
  };
  const std::vector<Case> cases = {
      {"valid file is loaded", valid, 0},
      {"short file cannot be replaced", valid.substr(0, 50), EACCES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir caseDir;
    WriteBytes(kConfigFileName, c.file);
    ::chmod(kConfigFileName, 0444);
    ::chmod(".", 0555);
    const int code = RunUnprivileged([&] {
      HeadlessRun child;
      bool created = false;
      try {
        created = LoadConfig(child);
      } catch (const ProgramEnded& end) {
        return end.exitCode;
      }
      const bool ok = !created && child.settings.qaPath.Str() == "D:\\BBS\\" &&
                      child.settings.svyPath.Str() == "D:\\SVY\\" && child.settings.monochrome == 1 &&
                      child.palette.monochrome;
      return ok ? 0 : 99;
    });
    ::chmod(".", 0755);
    if (code == -1) GTEST_SKIP() << "cannot drop root's privileges here";
    EXPECT_EQ(code, c.exitCode);
    EXPECT_EQ(ReadBytes(kConfigFileName), c.file);
  }
}

}  // namespace
