// The question editor's F3 window: a question's kind, options, condition,
// step and conditional changes made with keys; a setting the questionnaire
// can't hold is not made, and one the board can't run is named at once.

#include <gtest/gtest.h>

#include <string>

#include "questionnaire/questionnaire_extension.h"
#include "screens/editor_test_support.h"
#include "screens/question_editor.h"
#include "screens/save_fixture.h"
#include "script/script_writer.h"
#include "support/extension_fixture.h"

namespace {

using namespace fixture;

void ThreeQuestions(Run& run) {
  SetQuestion(run.questionnaire.Slot(1), "Your name?", "Name", "30");
  SetQuestion(run.questionnaire.Slot(2), "Found us how?", "Found", "1");
  SetQuestion(run.questionnaire.Slot(3), "Newsletter?", "News", "1");
}

// Question 2 a choice of two, question 3 a yes/no asked for the first, and
// for its Yes security 50 and flag A1 on; a pause before question 1.
constexpr const char* kMakeAll =
    "<F3><Down><Down><Down><Down><Enter><Esc>"
    "<PgDn><F3><Enter><Down><Down><Enter><Enter>A friend<Enter><Down><Enter>A list<Enter><Esc><Esc>"
    "<PgDn><F3><Enter><Enter><Down><Down><Down><Enter>2<Enter>1<Enter>"
    "<Down><Down><Enter>y<Enter><Down><Enter>50<Enter><Down><Enter>a1 on<Enter><Esc><Esc>";

TEST(QuestionSettingsTest, MakesKindsConditionsStepsAndChangesWithKeys) {
  HeadlessRun run;
  RunEditorScreen(run, kMakeAll, QuestionEditor, ThreeQuestions);
  ASSERT_TRUE(run.exhausted.empty()) << run.exhausted;
  const QuestionnaireExtension& e = run.extension;
  EXPECT_EQ(e.Form(2).kind, QuestionKind::Choice);
  EXPECT_EQ(e.Form(2).options, (std::vector<ChoiceOption>{Option('1', "A friend"), Option('2', "A list")}));
  EXPECT_EQ(e.Form(3).kind, QuestionKind::YesNo);
  EXPECT_EQ(OwnCondition(e, 3), (QuestionCondition{2, "1"}));
  EXPECT_EQ(ConsequenceOf(e, 3), (AnswerConsequence{"Y", 50, 1, true}));
  EXPECT_EQ(StepBefore(e, 1).kind, ItemKind::WaitEnter);
  EXPECT_EQ(ExtensionProblem(run.questionnaire, e), "");
  // The editor's key line names the key, and its window is back after F3.
  const TextScreen& s = BeforeLastKey(run);
  EXPECT_NE(Row(s, 19).find(" F1 = Insert Question ; F2 = Delete Question ; F3 = Settings "), std::string::npos);
  EXPECT_NE(Row(s, 6).find(" Questionnaire Entry Mode "), std::string::npos);
}

TEST(QuestionSettingsTest, WhatCantBeHeldIsNotMadeAndWhatTheBoardCantRunIsNamed) {
  struct Case {
    const char* what;
    Board board;
    int ask;
    const char* keys;  // on question 3's settings
    const char* message;
    bool made;
  };
  const Case cases[] = {
      {"a condition on a later answer", Board::RemoteAccess, 0, "<Down><Down><Down><Enter>5<Enter>X<Enter>",
       "Not changed: asking: an If on answer 5, which no question asks", false},
      {"a condition on itself", Board::RemoteAccess, 0, "<Down><Down><Down><Enter>3<Enter>X<Enter>",
       "Not changed: asking: an If on answer 3, which is asked only later", false},
      {"a change under the review on ProBoard", Board::ProBoard, 1,
       "<Down><Down><Down><Down><Down><Enter>X<Enter><Down><Enter>5<Enter>",
       "a conditional change with \"Ask user before saving\" on: ProBoard reads no If inside an If; Save would refuse it",
       true},
      {"a flag before its answer", Board::RemoteAccess, 0,
       "<Down><Down><Down><Down><Down><Down><Down><Enter>A1 ON<Enter>", "Give the answer first (If answer is)", false},
      {"a flag that isn't one", Board::RemoteAccess, 0,
       "<Down><Down><Down><Down><Down><Enter>Y<Enter><Down><Down><Enter>E9 ON<Enter>",
       "A flag is A1 to D8, then ON or OFF: \"A1 ON\"", false},
      {"an answer without a change", Board::RemoteAccess, 0, "<Down><Down><Down><Down><Down><Enter>Y<Enter>",
       "A value with no security or flag change is not kept (If answer is)", false},
  };
  for (const Case& c : cases) {
    HeadlessRun run;
    run.board = c.board;
    run.settings.askBeforeSaving = static_cast<std::uint8_t>(c.ask);
    if (c.ask) run.questionnaire.questionLimit = 19;
    RunEditorScreen(run, std::string("<PgDn><PgDn><F3>") + c.keys + "<Esc><Esc>", QuestionEditor, ThreeQuestions);
    ASSERT_TRUE(run.exhausted.empty()) << c.what << ": " << run.exhausted;
    const TextScreen& shown = run.Before(run.screens.size() - 3);  // before the first Esc
    // The message on rows 15 and 16, broken at a blank.
    std::string message = Row(shown, 15, 5, 77);
    message = message.substr(0, message.find_last_not_of(' ') + 1) + " " + Row(shown, 16, 5, 77);
    EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
    EXPECT_EQ(!run.extension.Empty(), c.made) << c.what;
  }
}

// Long values (a loaded file brings a file name of 64 characters; options'
// texts add up) are shortened with "..." inside the frame, a blank before
// its border; nothing runs on into the row below.
TEST(QuestionSettingsTest, LongValuesStayInsideTheFrame) {
  HeadlessRun run;
  RunEditorScreen(run, "<PgDn><PgDn><F3><Esc><Esc>", QuestionEditor, [](::Run& r) {
    ThreeQuestions(r);
    r.extension.Form(3).kind = QuestionKind::Choice;
    r.extension.Form(3).options = {Option('1', "The first option, long enough"),
                                   Option('2', "The second option, long as well")};
    SetStepBefore(r.extension, 3, {ItemKind::DisplayFile, 0, false, std::string(60, 'F')});
  });
  ASSERT_TRUE(run.exhausted.empty()) << run.exhausted;
  const TextScreen& shown = run.Before(run.screens.size() - 3);
  for (int row = 5; row <= 15; ++row) {
    SCOPED_TRACE(Row(shown, row));
    EXPECT_EQ(Row(shown, row, 4, 4), " ");
    EXPECT_EQ(Row(shown, row, 77, 78), " \xB3");
  }
  EXPECT_NE(Row(shown, 7).find("1) The first option"), std::string::npos) << Row(shown, 7);
  EXPECT_NE(Row(shown, 9).find("show file FFFF"), std::string::npos) << Row(shown, 9);
}

// Ctrl-X clears a question with its kind, options and Capitalise: a new
// question typed into the slot is free text, not the old one's choice.
TEST(QuestionSettingsTest, CtrlXClearsTheQuestionsKindWithItsFields) {
  HeadlessRun run;
  RunEditorScreen(run, "<PgDn><F3><Enter><Esc><PgDn><F3><Down><Enter><Esc><CtrlX><PgUp><CtrlX><Esc>", QuestionEditor,
                  ThreeQuestions);
  ASSERT_TRUE(run.exhausted.empty()) << run.exhausted;
  EXPECT_EQ(run.questionnaire.Slot(2).questionText.Str(), "");
  EXPECT_TRUE(run.extension.Form(2).IsDefault());
  EXPECT_TRUE(run.extension.Form(3).IsDefault());
  EXPECT_TRUE(run.extension.Empty());
}

TEST(QuestionSettingsTest, QuestionsPast20AreAddedAndReachedWithPgDn) {
  for (const Board board : {Board::ProBoard, Board::RemoteAccess}) {
    HeadlessRun run;
    run.board = board;
    // Ten more questions; PgDn from 20 reaches 21, which is filled in; PgDn
    // from 30 wraps to 1.
    RunEditorScreen(run,
                    "<F3><Up><Enter>10<Enter><Wait><Esc><CtrlPgDn><PgUp><PgUp><PgUp><PgUp><PgUp><PgUp><PgUp><PgUp>"
                    "<PgUp><PgUp><PgDn>"
                    "<Home><Enter>One more?<Enter><Down><Enter>More<Enter><Down><Enter>5<Enter><CtrlPgDn><PgDn><Esc>",
                    QuestionEditor, ThreeQuestions);
    ASSERT_TRUE(run.exhausted.empty()) << run.exhausted;
    ASSERT_EQ(run.extension.moreQuestions.size(), 10u);
    EXPECT_EQ(run.extension.moreQuestions[0].questionText.Str(), "One more?");
    EXPECT_EQ(run.currentQuestion, 1) << "PgDn from the last wraps";
    const TextScreen& counted = run.Before(19);  // before the Home on question 21
    EXPECT_NE(Row(counted, 8).find("Question 21 of 30"), std::string::npos) << Row(counted, 8);
    // The settings window said at once what RemoteAccess makes of it.
    const TextScreen& said = run.Before(6);  // before the Esc that closes it
    const std::string message = Row(said, 15, 5, 77) + Row(said, 16, 5, 77);
    EXPECT_EQ(message.find("reads answers 1 to 20 only") != std::string::npos, board == Board::RemoteAccess) << message;
    // The count stands whole inside the frame, a blank before its border.
    const std::string past = Row(said, 14, 5, 78);
    EXPECT_EQ(past.substr(0, 15), "Past 20       :") << past;
    EXPECT_NE(past.find(": 10 more questions "), std::string::npos) << past;
    EXPECT_EQ(past.substr(past.size() - 2), " \xB3") << past;
  }
}

// Each setting's field is edited on its own row, at its value's column, and
// the other settings stay as they were drawn.
TEST(QuestionSettingsTest, EachFieldIsEditedOnItsSettingsRow) {
  struct Case {
    const char* label;
    const char* keys;  // on question 3's settings, ending inside the field
    int row;           // the setting's screen row
  };
  const Case cases[] = {
      {"Asked when    :", "<Down><Down><Down><Enter>2", 8},
      {"Asked when    :", "<Down><Down><Down><Enter>2<Enter>X", 8},
      {"Step before   :", "<Down><Down><Down><Down><Enter><Enter>N", 9},
      {"If answer is  :", "<Down><Down><Down><Down><Down><Enter>X", 10},
      {"Set security  :", "<Down><Down><Down><Down><Down><Down><Enter>5", 11},
      {"Set flag      :", "<Down><Down><Down><Down><Down><Down><Down><Enter>A", 12},
      {"Until question:", "<Down><Down><Down><Enter>2<Enter>X<Enter><Down><Down><Down><Down><Down><Enter>4", 13},
      {"Past 20       :", "<Up><Enter>1", 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    HeadlessRun run;
    RunEditorScreen(run, std::string("<PgDn><PgDn><F3>") + c.keys + "<Esc><Esc><Esc>", QuestionEditor, ThreeQuestions);
    ASSERT_TRUE(run.exhausted.empty()) << run.exhausted;
    const TextScreen& shown = run.Before(run.screens.size() - 4);  // while the field is edited
    EXPECT_EQ(shown.cursorRow, c.row);
    EXPECT_EQ(Row(shown, c.row, 5, 19), c.label);
    for (int row = 5; row <= 14; ++row) EXPECT_NE(Row(shown, row, 5, 19).find(':'), std::string::npos) << row;
    EXPECT_EQ(Row(shown, 15, 5, 77), std::string(73, ' '));
  }
  // The value a condition tests is typed after "answer N is" and a blank,
  // for a one- and a two-digit answer.
  for (const char* answer : {"2", "12"}) {
    HeadlessRun run;
    RunEditorScreen(run, std::string("<PgDn><PgDn><F3><Down><Down><Down><Enter>") + answer + "<Enter>X<Esc><Esc><Esc>",
                    QuestionEditor, ThreeQuestions);
    ASSERT_TRUE(run.exhausted.empty()) << run.exhausted;
    const std::string shown = Row(run.Before(run.screens.size() - 4), 8, 21, 40);
    EXPECT_EQ(shown.substr(0, shown.find('\xFA')), std::string("answer ") + answer + " is X") << shown;
  }
  // A choice's second option, in the options' window: its text is typed
  // where it is drawn, after its key.
  HeadlessRun run;
  RunEditorScreen(run, "<PgDn><PgDn><F3><Enter><Down><Down><Enter><Down><Enter>A<Esc><Esc><Esc><Esc>", QuestionEditor,
                  ThreeQuestions);
  ASSERT_TRUE(run.exhausted.empty()) << run.exhausted;
  const TextScreen& shown = run.Before(run.screens.size() - 5);
  EXPECT_EQ(Row(shown, 6, 5, 6), "2)");
  EXPECT_EQ(shown.cursorRow, 6);
  EXPECT_EQ(shown.cursorCol, 10);
  EXPECT_EQ(Row(shown, 6, 9, 9), "A");
}

// Whether some screen of the run showed the text on the settings' message rows.
bool SaidOnce(const HeadlessRun& run, const std::string& text) {
  for (const TextScreen& shown : run.screens) {
    std::string message = Row(shown, 15, 5, 77);
    message = message.substr(0, message.find_last_not_of(' ') + 1) + " " + Row(shown, 16, 5, 77);
    if (message.find(text) != std::string::npos) return true;
  }
  return false;
}

TEST(QuestionSettingsTest, AConditionCoversARunOfQuestions) {
  struct Case {
    Board board;
    bool refusedNested;  // the board reads no If inside an If
  };
  for (const Case c : {Case{Board::RemoteAccess, true}, Case{Board::ProBoard, true}, Case{Board::EleBBS, false}}) {
    SCOPED_TRACE(DescriptionOf(c.board).key);
    HeadlessRun run;
    run.board = c.board;
    // Question 4 asked when answer 3 is Y; then question 2 when answer 1
    // is X, through question 4; question 3's window shows the run.
    RunEditorScreen(
        run,
        "<PgDn><PgDn><PgDn><F3><Down><Down><Down><Enter>3<Enter>Y<Enter><Esc>"
        "<PgUp><PgUp><F3><Down><Down><Down><Enter>1<Enter>X<Enter><Down><Down><Down><Down><Down><Enter><BS>4<Enter>"
        "<Enter><BS>1<Enter><Esc>"
        "<PgDn><F3><Esc><Esc>",
        QuestionEditor, [](::Run& r) {
          ThreeQuestions(r);
          SetQuestion(r.questionnaire.Slot(4), "Which friend?", "Friend", "20");
        });
    ASSERT_TRUE(run.exhausted.empty()) << run.exhausted;
    const QuestionnaireExtension& e = run.extension;
    EXPECT_EQ(ConditionRun(e, 2), (QuestionRun{2, 4}));
    EXPECT_EQ(ConditionRun(e, 3), (QuestionRun{2, 4}));
    EXPECT_EQ(ConditionRun(e, 4), (QuestionRun{4, 4})) << "its own, nested";
    EXPECT_EQ(OwnCondition(e, 3), (QuestionCondition{1, "X"}));
    EXPECT_EQ(OwnCondition(e, 4), (QuestionCondition{3, "Y"})) << "its own, nested";
    EXPECT_EQ(ExtensionProblem(run.questionnaire, e), "");
    EXPECT_EQ(SaidOnce(run, "a condition inside a condition: " + std::string(DescriptionOf(c.board).name) +
                                " reads no If inside an If; Save would refuse it"),
              c.refusedNested);
    EXPECT_TRUE(SaidOnce(run, "Not changed: the condition starts at question 2"));
    const TextScreen& third = run.Before(run.screens.size() - 3);  // before the Esc of question 3's window
    EXPECT_NE(Row(third, 13).find("Until question: 4 (questions 2 to 4 share the condition)"), std::string::npos)
        << ScreenDump(third);
    EXPECT_NE(Row(third, 8).find("Asked when    : answer 1 is \"X\""), std::string::npos) << ScreenDump(third);
  }
}

TEST(QuestionSettingsTest, CtrlXClearsTheSettingsAndTheConditionsOnTheAnswer) {
  HeadlessRun run;
  // kMakeAll leaves the editor on question 3; Ctrl-X on question 2, the
  // choice question 3 is asked under, then on question 3.
  std::string keys = kMakeAll;
  keys.resize(keys.size() - 5);  // the editor stays open
  RunEditorScreen(run, keys + "<PgUp><CtrlX><PgDn><CtrlX><Esc>", QuestionEditor, ThreeQuestions);
  ASSERT_TRUE(run.exhausted.empty()) << run.exhausted;
  const QuestionnaireExtension& e = run.extension;
  EXPECT_TRUE(e.Form(2).IsDefault());
  EXPECT_TRUE(e.Form(3).IsDefault());
  EXPECT_EQ(OwnCondition(e, 3), QuestionCondition{});
  EXPECT_EQ(ConsequenceOf(e, 3), AnswerConsequence{});
  EXPECT_EQ(StepBefore(e, 1).kind, ItemKind::WaitEnter) << "question 1's own stays";
  EXPECT_EQ(ExtensionProblem(run.questionnaire, e), "");
  EXPECT_TRUE(ScriptRefusals(run.questionnaire, e, ScriptSwitchesOf(run.settings), run.board).empty());
}

}  // namespace
