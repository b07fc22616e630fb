// The two worked questionnaires typed in as a sysop would: from the main
// menu into question-entry mode, through the question editor and the
// extended options, then Save.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "screens/main_menu.h"
#include "screens/main_screen.h"
#include "config/settings.h"
#include "screens/editor_test_support.h"
#include "questionnaire/questionnaire.h"
#include "support/golden.h"

namespace {

// Keys from the main menu: Entry, then the question editor for the three
// slots and its Esc.
std::string QuestionKeys() {
  return "E<Enter>"  // question-entry mode
         "E<Enter>"  // the question editor
         "<Enter>What is your full name?<Enter><Down><Enter>Full name<Enter><Down><Enter>30<Enter>"
         "<PgDn><Home><Enter>Which city do you call from?<Enter><Down><Enter>City<Enter><Down><Enter>25<Enter>"
         "<PgDn><Home><Enter>Any comments?<Enter><End><Enter>40<Enter>"
         "<Esc>";
}

// Keys for More: header 1, centre, security 20, A1 ON, B3 OFF, and its Esc.
std::string OptionsKeys(char centre) {
  return std::string("M<Enter>") +
         "<Enter>Welcome to the new user survey<Enter>"
         "<Down><Down><Down><Enter><BS>" +
         centre +
         "<Enter>"
         "<Down><Enter><BS>20<Enter>"
         "<Down><Enter><Enter><Esc>"                     // group A: flag 1 ON
         "<Down><Enter><Down><Down><Enter><Enter><Esc>"  // group B: flag 3 OFF
         "<Esc>";
}

void ExpectWorkedQuestionnaire(const Run& run, const std::string& centre) {
  const Questionnaire& q = run.questionnaire;
  EXPECT_EQ(q.questionColor, 11);
  EXPECT_EQ(q.markoffColor, 7);
  EXPECT_EQ(q.borderColor, 4);
  EXPECT_EQ(q.headers[0].Str(), "Welcome to the new user survey");
  EXPECT_TRUE(q.headers[1].Empty());
  EXPECT_TRUE(q.headers[2].Empty());
  EXPECT_EQ(q.centerHeaders.Str(), centre);
  EXPECT_EQ(q.security, 20);
  std::array<std::array<std::uint8_t, 8>, 4> flags{};
  flags[0][0] = 1;
  flags[1][2] = 2;
  EXPECT_EQ(q.flagActions, flags);
  EXPECT_EQ(q.Slot(1).questionText.Str(), "What is your full name?");
  EXPECT_EQ(q.Slot(1).outputLabel.Str(), "Full name");
  EXPECT_EQ(q.Slot(1).answerLength.Str(), "30");
  EXPECT_EQ(q.Slot(2).questionText.Str(), "Which city do you call from?");
  EXPECT_EQ(q.Slot(2).outputLabel.Str(), "City");
  EXPECT_EQ(q.Slot(2).answerLength.Str(), "25");
  EXPECT_EQ(q.Slot(3).questionText.Str(), "Any comments?");
  EXPECT_TRUE(q.Slot(3).outputLabel.Empty());
  EXPECT_EQ(q.Slot(3).answerLength.Str(), "40");
  for (int i = 4; i <= kQuestionSlots; ++i) EXPECT_TRUE(q.Slot(i) == Question{}) << "slot " << i;
}

struct WorkedCase {
  const char* name;
  bool markoffs, askBeforeSaving, justify;
  char centre;
  std::string rename;  // question-entry item 1 before the questions, or none
  std::string script;  // the file Save writes
  std::string golden;
};

TEST(WorkedExampleTest, TypedThroughTheScreensAndSaved) {
  const std::vector<WorkedCase> cases = {
      {"centred, markoffs and justified labels", true, false, true, 'y', "", "FILENAME.Q-A", "worked_example.Q-A"},
      {"not centred, answers confirmed before saving", false, true, false, 'n',
       "<BS><BS><BS><BS><BS><BS><BS><BS>survey", "SURVEY.Q-A", "worked_example_switches.Q-A"},
  };
  for (const WorkedCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    HeadlessRun run;
    std::string keys = QuestionKeys();
    if (!c.rename.empty()) keys.insert(std::string("E<Enter>").size(), "<Home><Enter>" + c.rename + "<Enter>");
    keys += OptionsKeys(c.centre) + "S<Enter>";
    RunEditorScreen(
        run, keys,
        [](::Run& r) {
          MainScreen(r);
          MainMenu(r);
        },
        [&] {
          run.settings.qaPath.Assign("");
          run.settings.svyPath.Assign("");
          run.settings.useMarkoffs = c.markoffs;
          run.settings.askBeforeSaving = c.askBeforeSaving;
          run.settings.justifyLabels = c.justify;
        });
    ASSERT_TRUE(run.exhausted.empty()) << run.exhausted;
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.ended->exitCode, 0) << run.ended->message;
    ExpectWorkedQuestionnaire(run, std::string(1, static_cast<char>(c.centre - 32)));
    EXPECT_EQ(run.questionnaire.questionLimit, c.askBeforeSaving ? 19 : 20);
    const std::string golden = Golden(c.golden);
    ASSERT_FALSE(golden.empty()) << c.golden;
    EXPECT_EQ(ReadBytes(c.script), golden);
    EXPECT_EQ(std::filesystem::file_size(c.script.substr(0, c.script.size() - 4) + ".SVY"), 1839u);
  }
}

}  // namespace
