#include "files/file_location.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/config_test_files.h"
#include "support/headless_run.h"
#include "support/scoped_env.h"

namespace {

namespace fs = std::filesystem;

std::string PadTo80(std::string text) {
  text.resize(80, ' ');
  return text;
}

TEST(FileLocationTest, DosPathsToHostPaths) {
  ScratchDir dir;
  // A board's tree as a Linux sysop keeps it: lower case, one file in
  // another case than the program spells it, and one directory name that
  // exists twice in different cases.
  const std::string c = (dir.path() / "c").string();
  fs::create_directories(dir.path() / "c" / "ra" / "askwrite");
  fs::create_directories(dir.path() / "c" / "Files");
  fs::create_directories(dir.path() / "c" / "files");
  std::ofstream(dir.path() / "c" / "ra" / "askwrite" / "survey.svy") << "x";
  fs::create_directories(dir.path() / "local");
  std::ofstream(dir.path() / "local" / "Intro.q-a") << "x";
  const std::string cSlash = c + "/";
  const std::string empty;
  ScopedEnv driveC("ASKWRITE_DRIVE_C", c);
  ScopedEnv driveD("ASKWRITE_DRIVE_D", cSlash);
  ScopedEnv driveE("ASKWRITE_DRIVE_E", empty);
  ScopedEnv driveZ("ASKWRITE_DRIVE_Z", std::nullopt);

  struct Case {
    std::string dos;
    std::string host;   // expected host path; empty when an error is expected
    std::string error;  // a part of the expected error text
  };
  const std::vector<Case> cases = {
      // Relative to the current directory.
      {"", ".", ""},
      {"FILENAME.Q-A", "FILENAME.Q-A", ""},
      {"LOCAL\\", "local/", ""},
      {"LOCAL\\INTRO.Q-A", "local/Intro.q-a", ""},
      {"LOCAL\\NEW.Q-A", "local/NEW.Q-A", ""},
      {"NEWDIR\\SUB\\X.SVY", "NEWDIR/SUB/X.SVY", ""},
      // Drives, matched regardless of case, the file name kept as written.
      {"C:\\RA\\", c + "/ra/", ""},
      {"c:\\ra\\askwrite\\SURVEY.SVY", c + "/ra/askwrite/survey.svy", ""},
      {"C:\\RA\\ASKWRITE\\FILENAME.SVY", c + "/ra/askwrite/FILENAME.SVY", ""},
      {"C:\\RA\\INTRO.Q-A", c + "/ra/INTRO.Q-A", ""},
      {"C:\\", c + "/", ""},
      {"C:", c, ""},
      {"C:RA\\", c + "/ra/", ""},
      {"D:\\RA\\X", c + "/ra/X", ""},
      {"C:\\FILES\\", c + "/Files/", ""},
      {"C:\\files\\", c + "/files/", ""},
      // A directory name as a file name, and the other way round, is not a match.
      {"C:\\RA\\ASKWRITE", c + "/ra/ASKWRITE", ""},
      {"C:\\RA\\ASKWRITE\\SURVEY.SVY\\", c + "/ra/askwrite/SURVEY.SVY/", ""},
      // Separators and dots from a hand-edited file.
      {"C:\\\\RA\\.\\", c + "/ra/", ""},
      {"C:\\RA/ASKWRITE\\", c + "/ra/askwrite/", ""},
      {"C:\\..\\..\\ETC\\PASSWD", c + "/ETC/PASSWD", ""},
      {"C:\\RA\\..\\RA\\", c + "/ra/", ""},
      {"C:\\RA/../../X", c + "/X", ""},
      // The current directory is on no drive here: ".." stops at it.
      {"..\\X.Q-A", "X.Q-A", ""},
      {"A\\..\\..\\X", "X", ""},
      // A leading separator without a drive: the root of the current drive, C:.
      {"\\", c + "/", ""},
      {"\\RA\\", c + "/ra/", ""},
      {"\\..\\TMP", c + "/TMP", ""},
      {"/etc/passwd", c + "/etc/passwd", ""},
      {"\\\\SERVER\\SHARE\\", c + "/SERVER/SHARE/", ""},
      // Drives without a directory.
      {"Z:\\RA\\", "", "set ASKWRITE_DRIVE_Z"},
      {"z:X", "", "set ASKWRITE_DRIVE_Z"},
      {"E:\\", "", "set ASKWRITE_DRIVE_E"},
      {"1:\\", "", "is not a drive"},
      {std::string("C:\\RA\0X", 7), "", "NUL"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("\"" + k.dos + "\"");
    const Result<HostPath> got = ResolveDosPath(k.dos);
    if (k.error.empty()) {
      ASSERT_TRUE(got.ok()) << got.error().text;
      EXPECT_EQ(got->path, k.host);
    } else {
      ASSERT_FALSE(got.ok()) << got->path;
      EXPECT_NE(got.error().text.find(k.error), std::string::npos) << got.error().text;
      EXPECT_EQ(got.error().text.find('/'), std::string::npos);
    }
  }
}

// A relative path is on the current drive, C:, when the current directory
// is inside C:'s directory: ".." climbs at most to that drive's root, never
// out of it through the host's root.
TEST(FileLocationTest, RelativeDotDotStaysOnTheCurrentDrive) {
  ScratchDir dir;
  fs::create_directories(dir.path() / "c" / "ra" / "askwrite");
  const std::string c = (dir.path() / "c").string();
  ScopedEnv driveC("ASKWRITE_DRIVE_C", c);
  const fs::path before = fs::current_path();
  fs::current_path(dir.path() / "c" / "ra" / "askwrite");
  struct Case {
    std::string dos, host;
  };
  const std::vector<Case> cases = {
      {"..\\X.Q-A", "../X.Q-A"},
      {"..\\..\\X.Q-A", "../../X.Q-A"},
      {"..\\..\\..\\..\\..\\..\\TMP\\ESCAPE\\", "../../TMP/ESCAPE/"},
      {"A\\..\\..\\..\\..\\X", "../../X"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.dos);
    const Result<HostPath> got = ResolveDosPath(k.dos);
    ASSERT_TRUE(got.ok()) << got.error().text;
    EXPECT_EQ(got->path, k.host);
    EXPECT_EQ(got->root, ".");
  }
  // The same path with the current directory on no drive stays in it.
  fs::current_path(dir.path());
  EXPECT_EQ(ResolveDosPath("..\\..\\..\\TMP\\ESCAPE\\")->path, "TMP/ESCAPE/");
  fs::current_path(before);
}

// With no directory for C: (no variable, and no home to keep the default
// drive in), a path on the current drive is the same clear error as any
// unmapped drive; it never falls back to the host's root.
TEST(FileLocationTest, CurrentDriveWithoutADirectoryIsAnError) {
  ScratchDir dir;
  ScopedEnv home("HOME", std::nullopt);
  ScopedEnv data("XDG_DATA_HOME", std::nullopt);
  for (const std::optional<std::string>& unset : {std::optional<std::string>(), std::optional<std::string>("")}) {
    ScopedEnv driveC("ASKWRITE_DRIVE_C", unset);
    for (const std::string dos : {"\\", "\\FILENAME.Q-A", "/", "\\..\\RA\\", "C:\\RA\\"}) {
      SCOPED_TRACE("\"" + dos + "\"");
      const Result<HostPath> got = ResolveDosPath(dos);
      ASSERT_FALSE(got.ok()) << got->path;
      EXPECT_EQ(got.error().text, "no directory for drive C: (set ASKWRITE_DRIVE_C or HOME)");
    }
    // A path relative to the current directory needs no drive.
    EXPECT_EQ(ResolveDosPath("RA\\X.Q-A")->path, "RA/X.Q-A");
  }
}

// The keys a fuzzer once found: through Setup the .Q-A prefix becomes "\\",
// then question-entry mode and Save. The script goes to the root of C:, or
// Save reports that C: has no directory; never to the host's root.
TEST(FileLocationTest, ATypedLeadingBackslashSavesOnDriveC) {
  const std::string keys = "xS<Enter><Enter>\\<Enter><Esc>E<Enter>S<Enter>";
  {
    ScratchDir dir;
    config_test::WriteBytes("ASKWRITE.CFG", config_test::RecordBytes("", "", 1, 0, 1, 0));
    fs::create_directories(dir.path() / "c");
    ScopedEnv driveC("ASKWRITE_DRIVE_C", (dir.path() / "c").string());
    HeadlessRun run;
    RunProgramHeadless(run, keys);
    ASSERT_TRUE(run.ended) << run.exhausted;
    EXPECT_EQ(run.ended->exitCode, 0) << run.ended->message;
    EXPECT_TRUE(fs::exists(dir.path() / "c" / "FILENAME.Q-A"));
    EXPECT_TRUE(fs::exists(dir.path() / "FILENAME.SVY"));
  }
  {
    ScratchDir dir;
    config_test::WriteBytes("ASKWRITE.CFG", config_test::RecordBytes("", "", 1, 0, 1, 0));
    ScopedEnv driveC("ASKWRITE_DRIVE_C", std::nullopt);
    ScopedEnv home("HOME", std::nullopt);
    ScopedEnv data("XDG_DATA_HOME", std::nullopt);
    HeadlessRun run;
    RunProgramHeadless(run, keys);
    ASSERT_FALSE(run.ended);  // the error waits for a key
    // The message is broken at a blank, so the variable's name stands
    // whole on one row.
    EXPECT_EQ(Row(run.Last(), 1), PadTo80("Error writing to file - \\FILENAME.Q-A: no directory for drive C: (set"))
        << ScreenDump(run.Last());
    EXPECT_EQ(Row(run.Last(), 2).rfind("ASKWRITE_DRIVE_C or HOME)", 0), 0u) << ScreenDump(run.Last());
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"ASKWRITE.CFG"});
  }
}

// Without ASKWRITE_DRIVE_C, drive C: is the user's data directory: under
// an absolute XDG_DATA_HOME, else under HOME; a relative XDG_DATA_HOME is
// ignored, as the base directory rules say. The variable still wins.
TEST(FileLocationTest, DriveCDefaultsToTheUsersDataDirectory) {
  struct Case {
    const char* name;
    std::optional<std::string> driveC, home, data;
    std::string want;  // the host path of C:\RA\X.Q-A; "" for the error
  };
  const Case cases[] = {
      {"home", std::nullopt, "/home/u", std::nullopt, "/home/u/.local/share/askwrite/C/RA/X.Q-A"},
      {"home with slash", std::nullopt, "/home/u/", std::nullopt, "/home/u/.local/share/askwrite/C/RA/X.Q-A"},
      {"data home", std::nullopt, "/home/u", "/data", "/data/askwrite/C/RA/X.Q-A"},
      {"relative data home", std::nullopt, "/home/u", "data", "/home/u/.local/share/askwrite/C/RA/X.Q-A"},
      {"empty variable", "", "/home/u", std::nullopt, "/home/u/.local/share/askwrite/C/RA/X.Q-A"},
      {"variable wins", "/srv/bbs/c", "/home/u", "/data", "/srv/bbs/c/RA/X.Q-A"},
      {"relative home", std::nullopt, "home", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnv driveC("ASKWRITE_DRIVE_C", c.driveC);
    ScopedEnv home("HOME", c.home);
    ScopedEnv data("XDG_DATA_HOME", c.data);
    const Result<HostPath> got = ResolveDosPath("C:\\RA\\X.Q-A");
    EXPECT_EQ(got ? got->path : "", c.want) << (got ? "" : got.error().text);
    EXPECT_EQ(got.ok(), !c.want.empty());
  }
}

// The default drive is made, with RA and RA/ASKWRITE, on the first write
// that needs it; a drive already there, one the user mapped, and a path
// off drive C: make nothing.
TEST(FileLocationTest, TheDefaultDriveIsMadeOnFirstNeedOnly) {
  ScratchDir dir;
  ScopedEnv home("HOME", (dir.path() / "home").string());
  ScopedEnv data("XDG_DATA_HOME", std::nullopt);
  ScopedEnv driveC("ASKWRITE_DRIVE_C", std::nullopt);
  const fs::path drive = dir.path() / "home" / ".local" / "share" / "askwrite" / "C";
  EXPECT_EQ(PrepareDefaultDriveC("RA\\X.Q-A"), "");
  EXPECT_EQ(PrepareDefaultDriveC("D:\\RA\\X.Q-A"), "");
  EXPECT_FALSE(fs::exists(dir.path() / "home"));
  EXPECT_EQ(PrepareDefaultDriveC("C:\\RA\\X.Q-A"), "");
  EXPECT_TRUE(fs::is_directory(drive / "RA" / "ASKWRITE"));
  // Made once: a directory the user removed from it stays removed.
  fs::remove(drive / "RA" / "ASKWRITE");
  EXPECT_EQ(PrepareDefaultDriveC("\\RA\\X.Q-A"), "");
  EXPECT_FALSE(fs::exists(drive / "RA" / "ASKWRITE"));
  {
    ScopedEnv mapped("ASKWRITE_DRIVE_C", (dir.path() / "mapped").string());
    EXPECT_EQ(PrepareDefaultDriveC("C:\\RA\\X.Q-A"), "");
    EXPECT_FALSE(fs::exists(dir.path() / "mapped"));
  }
  // A home that can't hold it: the reason, nothing else.
  std::ofstream(dir.path() / "plain") << "x";
  ScopedEnv plainHome("HOME", (dir.path() / "plain").string());
  EXPECT_NE(PrepareDefaultDriveC("C:\\RA\\X.Q-A").find("cannot make drive C: "), std::string::npos);
}

// The first Save of a run with the default settings and no variables set
// writes both files on the default drive, where the first-start lines
// said drive C: is.
TEST(FileLocationTest, AFirstSaveWithoutVariablesWritesOnTheDefaultDrive) {
  ScratchDir dir;
  ScopedEnv home("HOME", (dir.path() / "home").string());
  ScopedEnv data("XDG_DATA_HOME", std::nullopt);
  ScopedEnv driveC("ASKWRITE_DRIVE_C", std::nullopt);
  HeadlessRun run;
  // Title, the first-start box, Esc out of Setup, then Save.
  RunProgramHeadless(run, "x<Wait><Esc><Wait>E<Enter>S<Enter>");
  ASSERT_TRUE(run.ended) << run.exhausted << ScreenDump(run.Last());
  EXPECT_EQ(run.ended->exitCode, 0) << run.ended->message;
  const fs::path drive = dir.path() / "home" / ".local" / "share" / "askwrite" / "C";
  EXPECT_TRUE(fs::is_regular_file(drive / "RA" / "FILENAME.Q-A"));
  EXPECT_TRUE(fs::is_regular_file(drive / "RA" / "ASKWRITE" / "FILENAME.SVY"));
}

}  // namespace
