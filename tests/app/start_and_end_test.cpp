// A run started with a .SVY file on the command line, and the lines a Save
// leaves below the closing lines.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/start_up.h"
#include "questionnaire/questionnaire.h"
#include "support/headless_run.h"
#include "support/scoped_env.h"
#include "support/golden.h"

namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

TEST(StartWithFileTest, LoadsTheDefinitionBeforeTheMainMenu) {
  ScratchDir dir;
  WriteDefaultConfigFile();
  WriteFile("SURVEY.SVY", Golden("worked_example.SVY"));
  HeadlessRun run;
  // The title screen, then quit from the main menu.
  RunScreenHeadless(run, " <Wait><Esc><Esc>", [&] { RunAskwriteLoading(run, "SURVEY.SVY"); });
  ASSERT_TRUE(run.ended) << run.exhausted;
  EXPECT_EQ(run.ended->exitCode, 0);
  EXPECT_EQ(run.questionnaire.Slot(1).questionText.Str(), "What is your full name?");
  EXPECT_EQ(run.questionnaire.Slot(2).outputLabel.Str(), "City");
  EXPECT_EQ(run.questionnaire.headers[0].Str(), "Welcome to the new user survey");
  EXPECT_EQ(run.questionnaire.questionLimit, 20);
}

// A script opens as the questionnaire it holds, named after its file.
TEST(StartWithFileTest, OpensTheQuestionnaireAScriptHolds) {
  ScratchDir dir;
  WriteDefaultConfigFile();
  WriteFile("newuser.q-a", Golden("worked_example.Q-A"));
  HeadlessRun run;
  RunScreenHeadless(run, " <Wait><Esc><Esc>", [&] { RunAskwriteLoading(run, "newuser.q-a"); });
  ASSERT_TRUE(run.ended) << run.exhausted;
  EXPECT_EQ(run.questionnaire.outputName.Str(), "NEWUSER");
  EXPECT_EQ(run.questionnaire.Slot(1).questionText.Str(), "What is your full name?");
  EXPECT_EQ(run.questionnaire.headers[0].Str(), "Welcome to the new user survey");
  EXPECT_EQ(run.questionnaire.centerHeaders.Str(), "Y");
}

// Lines the questionnaire can't keep, and switches other than
// ASKWRITE.CFG's, are named in the load box before the main menu.
TEST(StartWithFileTest, SaysHowManyLinesSaveWouldLoseAndWhichSwitchesDiffer) {
  ScratchDir dir;
  WriteDefaultConfigFile();
  WriteFile("MINE.Q-A", "PostInfo\r\nDisplay \"Age? \"\r\nAsk 3 1\r\nOutputAnswer \"Age: \" 1\r\n"
                        "Goto X\r\nAssign 2 a\r\nDisplayFile NEWS\r\nQuit\r\n");
  HeadlessRun run;
  RunScreenHeadless(run, " <Wait>x<Wait><Esc><Esc>", [&] { RunAskwriteLoading(run, "MINE.Q-A"); });
  ASSERT_TRUE(run.ended) << run.exhausted;
  const TextScreen& shown = run.Before(1);
  EXPECT_NE(Row(shown, 16).find(" 3 lines of MINE.Q-A would be lost on Save "), std::string::npos) << Row(shown, 16);
  EXPECT_NE(Row(shown, 17).find("Written with markoffs off, justified labels off; ASKWRITE.CFG differs"), std::string::npos)
      << Row(shown, 17);
  EXPECT_EQ(run.questionnaire.Slot(1).outputLabel.Str(), "Age:");
}

TEST(StartWithFileTest, AScriptWithoutAQuestionnaireIsRefusedInTheLoadBox) {
  ScratchDir dir;
  WriteDefaultConfigFile();
  WriteFile("NOTES.Q-A", "hello\r\nGoto X\r\n");
  HeadlessRun run;
  RunScreenHeadless(run, " <Wait>x<Wait><Esc><Esc>", [&] { RunAskwriteLoading(run, "NOTES.Q-A"); });
  ASSERT_TRUE(run.ended) << run.exhausted;
  EXPECT_NE(Row(run.Before(1), 16).find(" File NOTES.Q-A missing or invalid file format! "), std::string::npos);
  EXPECT_NE(Row(run.Before(1), 17).find("holds no questionnaire"), std::string::npos) << Row(run.Before(1), 17);
  EXPECT_EQ(run.questionnaire, Questionnaire{});
}

struct LoadFailureCase {
  const char* name;
  std::string path;
  std::string shownPath;  // as row 16 names it
  std::string reason;     // row 17 holds it
};

void PrintTo(const LoadFailureCase& c, std::ostream* os) { *os << c.name; }

class StartLoadFailureTest : public testing::TestWithParam<LoadFailureCase> {};

// As on the filenames screen: the message on row 16, the reason below, a key
// to go on, and the questionnaire as it was.
TEST_P(StartLoadFailureTest, ShowsWhyOverTheMainScreenAndKeepsTheDefaults) {
  const LoadFailureCase& c = GetParam();
  ScratchDir dir;
  WriteDefaultConfigFile();
  WriteFile("SHORT.SVY", Golden("worked_example.SVY").substr(0, 1838));
  HeadlessRun run;
  RunScreenHeadless(run, " <Wait>x<Wait><Esc><Esc>", [&] { RunAskwriteLoading(run, c.path); });
  ASSERT_TRUE(run.ended) << run.exhausted;
  const TextScreen& shown = run.Before(1);  // waiting for the key after the title
  EXPECT_NE(Row(shown, 16).find(" File " + c.shownPath + " missing or invalid file format! "), std::string::npos)
      << Row(shown, 16);
  EXPECT_NE(Row(shown, 17).find(c.reason), std::string::npos) << Row(shown, 17);
  // The main screen stands around the message: its desktop and status line.
  EXPECT_EQ(Row(shown, 15), std::string(80, '\xB0'));
  EXPECT_NE(Row(shown, 25).find("Askwrite 2.0"), std::string::npos) << Row(shown, 25);
  // After the key the main menu runs on its own screen again.
  EXPECT_EQ(Row(run.Before(2), 16), Row(run.Before(2), 15));
  EXPECT_EQ(run.questionnaire, [&] {
    Questionnaire fresh;
    return fresh;
  }());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, StartLoadFailureTest,
    testing::Values(LoadFailureCase{"Missing", "NONE.SVY", "NONE.SVY", "No such file or directory"},
                    LoadFailureCase{"Short", "SHORT.SVY", "SHORT.SVY", "1838 bytes"},
                    // Only the end of a long path fits the row.
                    LoadFailureCase{"LongPath", "/no/such/directory/" + std::string(60, 'd') + "/NEWUSER.SVY",
                                    "..." + std::string(25, 'd') + "/NEWUSER.SVY", "No such file or directory"}),
    [](const testing::TestParamInfo<LoadFailureCase>& info) { return std::string(info.param.name); });

// A save ends the run with a line per file written, its DOS path and where
// it is on this system.
TEST(SaveMessageTest, NamesEachFileWrittenWithItsHostPath) {
  ScratchDir dir;
  WriteDefaultConfigFile();
  fs::create_directories("c/ra/askwrite");
  ScopedEnv drive("ASKWRITE_DRIVE_C", (dir.path() / "c").string());
  HeadlessRun run;
  RunProgramHeadless(run, " <Wait>E<Enter>S<Enter>");
  ASSERT_TRUE(run.ended) << run.exhausted;
  EXPECT_EQ(run.ended->exitCode, 0);
  const std::string c = (dir.path() / "c").string();
  EXPECT_EQ(run.ended->message,
            "askwrite: wrote C:\\RA\\ASKWRITE\\FILENAME.SVY (" + c + "/ra/askwrite/FILENAME.SVY)\n"
            "askwrite: wrote C:\\RA\\FILENAME.Q-A (" + c + "/ra/FILENAME.Q-A)");
  EXPECT_TRUE(fs::exists(c + "/ra/askwrite/FILENAME.SVY"));
  EXPECT_TRUE(fs::exists(c + "/ra/FILENAME.Q-A"));
}

// Quit writes nothing and says nothing more.
TEST(SaveMessageTest, QuitEndsWithoutAMessage) {
  ScratchDir dir;
  WriteDefaultConfigFile();
  HeadlessRun run;
  RunProgramHeadless(run, " <Wait><Esc><Esc>");
  ASSERT_TRUE(run.ended) << run.exhausted;
  EXPECT_EQ(run.ended->message, "");
}

}  // namespace
