// A run started with a .SVY file on the command line, and the lines a Save
// leaves below the closing lines.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/start_up.h"
#include "config/config_test_files.h"
#include "questionnaire/definition_file.h"
#include "questionnaire/questionnaire.h"
#include "script/script_writer.h"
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

// Lines the questionnaire keeps as written, and switches other than
// ASKWRITE.CFG's, are named in the load box before the main menu.
TEST(StartWithFileTest, SaysHowManyLinesSaveWouldLoseAndWhichSwitchesDiffer) {
  ScratchDir dir;
  WriteDefaultConfigFile();
  WriteFile("MINE.Q-A",
            "PostInfo\r\nDisplay \"Age? \"\r\nAsk 3 1\r\nOutputAnswer \"Age: \" 1\r\n"
            "Goto X\r\nAssign 2 a\r\nDisplayFile NEWS\r\nQuit\r\n");
  HeadlessRun run;
  RunScreenHeadless(run, " <Wait>x<Wait><Esc><Esc>", [&] { RunAskwriteLoading(run, "MINE.Q-A"); });
  ASSERT_TRUE(run.ended) << run.exhausted;
  const TextScreen& shown = run.Before(1);
  EXPECT_NE(Row(shown, 16).find(" 3 lines of MINE.Q-A are kept as written, locked "), std::string::npos)
      << Row(shown, 16);
  EXPECT_NE(Row(shown, 17).find("Written with markoffs off, justified labels off; ASKWRITE.CFG differs"),
            std::string::npos)
      << Row(shown, 17);
  EXPECT_EQ(run.questionnaire.Slot(1).outputLabel.Str(), "Age:");
}

Questionnaire TwentyQuestions() {
  Questionnaire q;
  for (int slot = 1; slot <= 20; ++slot) {
    q.Slot(slot).questionText.Assign("Question " + std::to_string(slot) + "?");
    q.Slot(slot).outputLabel.Assign(std::string("Q") + std::to_string(slot));
    q.Slot(slot).answerLength.Assign("10");
  }
  return q;
}

// The rows of the framed box that starts on row 15: each between its frame
// within the screen, their text (right-trimmed) joined by blanks.
std::string FramedBoxText(const TextScreen& shown) {
  const std::string top = Row(shown, 15);
  const std::size_t left = top.find('\xDA');
  const std::size_t right = top.find('\xBF');
  EXPECT_NE(left, std::string::npos) << top;
  EXPECT_NE(right, std::string::npos) << top;
  if (left == std::string::npos || right == std::string::npos) return "";
  std::string text;
  int row = 16;
  for (; row <= 23 && Row(shown, row)[left] == '\xB3'; ++row) {
    const std::string line = Row(shown, row);
    EXPECT_EQ(line[right], '\xB3') << "row " << row << ": " << line;
    std::string inside = line.substr(left + 1, right - left - 1);
    inside.erase(inside.find_last_not_of(' ') + 1);
    text += (text.empty() ? "" : " ") + inside.substr(inside.find_first_not_of(' '));
  }
  EXPECT_EQ(Row(shown, row)[left], '\xC0') << Row(shown, row);
  EXPECT_EQ(Row(shown, row)[right], '\xD9') << Row(shown, row);
  return text;
}

// A script written with every switch other than ASKWRITE.CFG's, under a
// long name: the box has a frame, fits the screen, and its lines break at
// blanks.
TEST(StartWithFileTest, TheOtherSwitchesBoxIsFramedAndFitsTheScreen) {
  ScratchDir dir;
  WriteDefaultConfigFile();
  const std::string name = "A_QUESTIONNAIRE_FOR_EVERY_NEW_CALLER_OF_THE_BOARD.Q-A";
  WriteFile(name, Golden("worked_example_switches.Q-A"));
  HeadlessRun run;
  RunScreenHeadless(run, " <Wait>x<Wait><Esc><Esc>", [&] { RunAskwriteLoading(run, name); });
  ASSERT_TRUE(run.ended) << run.exhausted;
  const TextScreen& shown = run.Before(1);
  EXPECT_EQ(FramedBoxText(shown),
            "...FOR_EVERY_NEW_CALLER_OF_THE_BOARD.Q-A was written with other switches Written with markoffs off, ask "
            "before saving on, justified labels off; ASKWRITE.CFG differs")
      << ScreenDump(shown);
}

// With "Ask user before saving" on, answer 20 holds the caller's Y or N:
// a script whose slot 20 holds a question opens with all 20, and as Save
// writes the script's own lines again, nothing is left out of it; the box
// names the other switches. A questionnaire loaded from its .SVY is saved
// by the switches, and the question editor says so (QuestionEditor tests).
TEST(StartWithFileTest, ASlotTwentyQuestionThatSaveLeavesOutIsNamed) {
  ScratchDir dir;
  config_test::WriteBytes("ASKWRITE.CFG", config_test::RecordBytes("", "", 1, 1, 1, 0));
  WriteFile("TWENTY.Q-A", ScriptBytes(TwentyQuestions(), ScriptSwitches{}));
  HeadlessRun run;
  RunScreenHeadless(run, " <Wait>x<Wait><Esc><Esc>", [&] { RunAskwriteLoading(run, "TWENTY.Q-A"); });
  ASSERT_TRUE(run.ended) << run.exhausted;
  EXPECT_EQ(FramedBoxText(run.Before(1)),
            "TWENTY.Q-A was written with other switches Written with ask before saving off; ASKWRITE.CFG differs")
      << ScreenDump(run.Before(1));
  EXPECT_EQ(run.questionnaire.Slot(20).questionText.Str(), "Question 20?");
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
  EXPECT_EQ(run.ended->message, "askwrite: wrote C:\\RA\\ASKWRITE\\FILENAME.SVY (" + c +
                                    "/ra/askwrite/FILENAME.SVY)\n"
                                    "askwrite: wrote C:\\RA\\FILENAME.Q-A (" +
                                    c + "/ra/FILENAME.Q-A)");
  EXPECT_TRUE(fs::exists(c + "/ra/askwrite/FILENAME.SVY"));
  EXPECT_TRUE(fs::exists(c + "/ra/FILENAME.Q-A"));
}

// With "Ask user before saving" on, a Save of a questionnaire whose slot 20
// holds a question says, below the lines of the files, that the script
// leaves it out; with the switch off, all 20 are written and nothing is said.
TEST(SaveMessageTest, SaysWhenTheScriptLeavesQuestionTwentyOut) {
  for (const std::uint8_t ask : {1, 0}) {
    SCOPED_TRACE(ask);
    ScratchDir dir;
    config_test::WriteBytes("ASKWRITE.CFG", config_test::RecordBytes("", "", 1, ask, 1, 0));
    WriteFile("TWENTY.SVY", BuildDefinitionRecord(TwentyQuestions()).Bytes());
    HeadlessRun run;
    RunScreenHeadless(run, " <Wait>E<Enter>S<Enter>", [&] { RunAskwriteLoading(run, "TWENTY.SVY"); });
    ASSERT_TRUE(run.ended) << run.exhausted;
    EXPECT_EQ(run.ended->exitCode, 0);
    const std::string note =
        "\naskwrite: FILENAME.Q-A: question 20 is left out of the script: with \"Ask user before saving\" on, answer 20 "
        "holds the caller's Y or N";
    EXPECT_EQ(run.ended->message.ends_with(note), ask == 1) << run.ended->message;
    std::ifstream in("FILENAME.Q-A", std::ios::binary);
    const std::string script{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(script.find("Ask 10 20\r\n") != std::string::npos, ask == 0);
  }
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
