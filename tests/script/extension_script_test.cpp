// Scripts of questionnaires that use question kinds, conditions,
// conditional consequences and steps: each board's script is clean for it
// and reads back as the same questionnaire; what a board can't run as meant
// is refused with the reason.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/script_check.h"
#include "script/script_import.h"
#include "script/script_writer.h"
#include "support/extension_fixture.h"

namespace {

using namespace fixture;

// Takes a questionnaire that uses the extension's kinds, conditions, consequences and steps,
// writes it as a script for a board, and compares what comes out. The parameterised test goes full
// circle: the fixture's model passes the refusal check, is written, checked, imported and written
// again, and the second script must match the first byte for byte. The other tests pin single
// stages: the order of the written lines, the wording of refusals, and the reading of hand-written
// scripts. An imported extension also carries the script's own lines in its source, so it is
// cleared before models are compared and left in place for rewriting.
struct RoundTripCase {
  Board board;
  ScriptSwitches switches;
};

// Builds the suffix of the test name from the board's key and the switches that are on, so {true,
// false, true} gives the key plus "_markoffs_justified". GoogleTest needs unique names within a
// suite, so a new switch that varies between cases has to show up here too.
std::string Name(const RoundTripCase& c) {
  return std::string(DescriptionOf(c.board).key) + (c.switches.useMarkoffs ? "_markoffs" : "") +
         (c.switches.askBeforeSaving ? "_ask" : "") + (c.switches.justifyLabels ? "_justified" : "");
}

class ExtensionRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(ExtensionRoundTrip, EachBoardsScriptIsCleanAndReadsBackTheSame) {
  const RoundTripCase& c = GetParam();
  Extended x = EverythingFor(c.board);
  if (c.switches.askBeforeSaving) {
    // Asking before saving goes with a limit of 19 questions. The limit is part of the
    // questionnaire compared at the end, so it has to be set before the script is written.
    x.q.questionLimit = 19;
    // Inside the review's If a consequence's If nests, which only EleBBS reads.
    if (!DescriptionOf(c.board).writesNestedIf) x.e.afterAnswers.clear();
  }
  // Import leaves the default colours where the script says nothing, so the expected questionnaire
  // must hold the defaults as well or the comparison below would fail.
  if (!c.switches.useMarkoffs) {  // a script without markoffs never sets their colours
    x.q.markoffColor = Questionnaire{}.markoffColor;
    x.q.borderColor = Questionnaire{}.borderColor;
  }
  // Both checks are assertions because a script written from a model with a problem or a refusal
  // would make every later comparison meaningless.
  ASSERT_EQ(ExtensionProblem(x.q, x.e), "");
  ASSERT_EQ(ScriptRefusals(x.q, x.e, c.switches, c.board), std::vector<std::string>{});
  const std::string script = ScriptBytes(x.q, x.e, c.switches, c.board);
  for (const ScriptFinding& f : CheckScript(script, {c.board}))
    EXPECT_NE(f.severity, FindingSeverity::Error) << FormatFinding("X.Q-A", f) << "\n" << script;

  // The fallback switches are the defaults, not the case's own, so the switches that come back
  // must be read from the script wherever the two differ.
  const ScriptImport back = ImportScript(script, ScriptSwitches{}, c.board);
  ASSERT_TRUE(back.ok);
  for (const LineNotKept& l : back.notKept) ADD_FAILURE() << FormatNotKept("X.Q-A", l);
  EXPECT_EQ(back.switches, c.switches);
  EXPECT_TRUE(back.questionnaire == x.q) << script;
  // The model is the same; the script's own lines come with it, as it was
  // read with other switches than those it was written with.
  QuestionnaireExtension model = back.extension;
  model.source = {};
  EXPECT_TRUE(model == x.e) << script;
  // Uses the extension with its source still in place and the switches just read, not the case's,
  // so it covers the path of opening a script and saving it unchanged.
  EXPECT_EQ(ScriptBytes(back.questionnaire, back.extension, back.switches, c.board), script);
}

// Crosses each board with three switch settings. Two of them ask before saving, and there the test
// drops the consequences for a board that writes no nested If; the first setting keeps them for
// every board.
std::vector<RoundTripCase> RoundTripCases() {
  std::vector<RoundTripCase> cases;
  for (Board board : kBoards)
    for (const ScriptSwitches& s :
         {ScriptSwitches{true, false, true}, ScriptSwitches{false, true, false}, ScriptSwitches{true, true, true}})
      cases.push_back({board, s});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Boards, ExtensionRoundTrip, testing::ValuesIn(RoundTripCases()),
                         [](const testing::TestParamInfo<RoundTripCase>& info) { return Name(info.param); });

TEST(ExtensionScript, KindsAndStepsInTheBoardsOwnForms) {
  const Extended x = EverythingFor(Board::ProBoard);
  const std::vector<std::string> lines = ScriptLines(x.q, x.e, ScriptSwitches{false, false, false}, Board::ProBoard);
  // Gives the index of the first line equal to the whole text, so the checks below can compare
  // positions. A line that occurs twice is measured from its first copy, and a missing one fails
  // with its text.
  const auto at = [&lines](const std::string& line) {
    const auto it = std::find(lines.begin(), lines.end(), line);
    EXPECT_NE(it, lines.end()) << line;
    return it - lines.begin();
  };
  // A choice shows its options, then its text, and takes only its keys.
  EXPECT_LT(at("Display \"1) A friend|\""), at("Display \"How did you find us? \""));
  EXPECT_EQ(at("GetChoice 123 2"), at("Display \"How did you find us? \"") + 1);
  EXPECT_EQ(at("GetChoice YN 3"), at("Display \"Newsletter (Y/N)? \"") + 1);
  EXPECT_EQ(at("GetChoice ABZ 6"), at("Display \"Your system? \"") + 1);
  // The pair must hug its Ask, ON just before and OFF just after, so that capitals apply to this
  // one answer and not to the next.
  EXPECT_EQ(at("Capitalise ON") + 1, at("Ask 30 1"));
  EXPECT_EQ(at("Capitalise OFF"), at("Ask 30 1") + 1);
  // Exactly two lines stand between the condition and the Ask it guards.
  EXPECT_EQ(at("If 2 = \"1\"") + 3, at("Ask 20 4"));
  EXPECT_LT(at("DisplayFile NEWS.ANS"), at("GetChoice YN 3"));
  // ProBoard's WaitEnter ends the caller's line itself.
  EXPECT_EQ(lines[static_cast<std::size_t>(at("WaitEnter") + 1)], "ChangeColor 6 0");
  EXPECT_EQ(at("Ask 50 30"), at("Display \"Anything else? \"") + 1);
  // The consequences follow the record's security and flags.
  EXPECT_EQ(at("SetFlag B3 OFF") + 1, at("If 3 = \"Y\""));
  EXPECT_EQ(at("SetFlag A1 ON"), at("If 3 = \"Y\"") + 1);
  // One line lies between the last consequence and Quit, which is where the If's EndIf fits.
  EXPECT_EQ(at("SetSecurity 50") + 2, at("Quit"));

  const std::vector<std::string> ele = ScriptLines(x.q, x.e, ScriptSwitches{}, Board::EleBBS);
  const auto wait = std::find(ele.begin(), ele.end(), "WaitEnter");
  ASSERT_NE(wait, ele.end());
  EXPECT_EQ(*(wait + 1), "Display \"|\"") << "EleBBS waits without ending the line";
}

struct RefusalCase {
  const char* what;
  Board board;
  ScriptSwitches switches;
  // A plain function pointer, so the lambdas in the table can't capture; each gets the board's
  // full questionnaire and spoils one thing in it.
  void (*change)(Extended&);
  // The complete text of one refusal. It is looked for among all those returned, so others may
  // stand beside it.
  const char* refusal;
};

TEST(ExtensionScript, SaveRefusesWhatTheBoardCantRunAsMeant) {
  const RefusalCase cases[] = {
      {"a nested If",
       Board::ProBoard,
       {},
       [](Extended& x) {
         x.e.asking = {AskItem(1),     AskItem(2), AskItem(3),  IfItem(2, "1"),
                       IfItem(3, "Y"), AskItem(4), EndIfItem(), EndIfItem()};
         // Replacing the asking list drops the fixture's own, so questions 5 to 30 are added again
         // and each of the 30 is still asked once.
         for (int n = 5; n <= 30; ++n) x.e.asking.push_back(AskItem(n));
       },
       "a condition inside a condition: ProBoard reads no If inside an If"},
      {"an Else",
       Board::ProBoard,
       {},
       [](Extended& x) {
         x.e.afterAnswers = {IfItem(3, "Y"), FlagItem(1, true), ElseItem(), FlagItem(1, false), EndIfItem()};
       },
       "ProBoard reads no Else"},
      {"an Else on RemoteAccess",
       Board::RemoteAccess,
       {},
       [](Extended& x) {
         x.e.afterAnswers = {IfItem(3, "Y"), FlagItem(1, true), ElseItem(), FlagItem(1, false), EndIfItem()};
       },
       "RemoteAccess reads no Else"},
      {"a consequence under the review",
       Board::ProBoard,
       {true, true, true},
       [](Extended& x) { x.q.questionLimit = 19; },
       "a conditional change with \"Ask user before saving\" on: ProBoard reads no If inside an If"},
      {"question 31",
       Board::ProBoard,
       {},
       [](Extended& x) {
         // Questions past the 20 slots live in moreQuestions, so a size of 11 makes the last one
         // question 20 + 11 = 31, the first beyond ProBoard's answers.
         x.e.moreQuestions.resize(11);
         SetQuestion(x.e.moreQuestions.back(), "One more?", "More", "5");
         x.e.asking.push_back(AskItem(31));
       },
       "question 31: ProBoard reads answers 1 to 30 only"},
      {"question 21",
       Board::RemoteAccess,
       {},
       [](Extended& x) {
         x.e.moreQuestions.resize(1);
         SetQuestion(x.e.moreQuestions.back(), "One more?", "More", "5");
         x.e.asking.push_back(AskItem(21));
       },
       "question 21: RemoteAccess reads answers 1 to 20 only"},
      {"letters",
       Board::RemoteAccess,
       {},
       [](Extended& x) { x.e.Form(2).options[0].key = 'A'; },
       "question 2: RemoteAccess reads a choice on the keys 1 to 9 only"},
  };
  for (const RefusalCase& c : cases) {
    // Built afresh for each case, so one change never reaches the next.
    Extended x = EverythingFor(c.board);
    c.change(x);
    const std::vector<std::string> refusals = ScriptRefusals(x.q, x.e, c.switches, c.board);
    EXPECT_NE(std::find(refusals.begin(), refusals.end(), c.refusal), refusals.end())
        << c.what << ": " << testing::PrintToString(refusals);
  }
}

TEST(ExtensionScript, HandWrittenChoicesConditionsAndConsequencesAreRead) {
  const std::string script =
      "PostInfo\r\n"
      "Display \"|\"\r\n"
      "Display \"How did you find us?|\"\r\n"
      "Display \"1. A friend|\"\r\n"
      "Display \"2. A BBS list|\"\r\n"
      "GetChoice 12 1\r\n"
      "OutputAnswer \"Found: \" 1\r\n"
      "if 1 = \"1\"\r\n"
      "Display \"Who? \"\r\n"
      "Ask 20 2\r\n"
      "OutputAnswer \"Friend: \" 2\r\n"
      "EndIf\r\n"
      "If 1 = \"2\"\r\n"
      "SetFlag C4 ON\r\n"
      "EndIf\r\n"
      "Quit\r\n";
  const ScriptImport in = ImportScript(script, ScriptSwitches{}, Board::ProBoard);
  ASSERT_TRUE(in.ok);
  for (const LineNotKept& l : in.notKept) ADD_FAILURE() << FormatNotKept("MY.Q-A", l);
  EXPECT_EQ(in.questionnaire.Slot(1).questionText.Str(), "How did you find us?");
  EXPECT_EQ(in.extension.Form(1).kind, QuestionKind::Choice);
  EXPECT_EQ(in.extension.Form(1).options,
            (std::vector<ChoiceOption>{Option('1', "A friend"), Option('2', "A BBS list")}));
  // The script asks only questions 1 and 2, yet the sequence lists all 20 slots: those the script
  // leaves out follow in number order.
  std::vector<SequenceItem> asking = {AskItem(1), IfItem(1, "1"), AskItem(2), EndIfItem()};
  for (int n = 3; n <= 20; ++n) asking.push_back(AskItem(n));
  EXPECT_EQ(in.extension.asking, asking);
  // Flags are numbered through from A1 = 1 with eight to a letter, so C4 is 2 * 8 + 4 = 20. This
  // If holds no question, so it becomes a consequence after the answers, while the one around Ask
  // 20 2 becomes a condition in the asking sequence.
  EXPECT_EQ(in.extension.afterAnswers, (std::vector<SequenceItem>{IfItem(1, "2"), FlagItem(20, true), EndIfItem()}));
}

TEST(ExtensionScript, AConditionOnALaterAnswerIsListedNotKept) {
  const std::string script =
      "PostInfo\r\nDisplay \"|\"\r\n"
      "If 2 = \"x\"\r\nDisplay \"One? \"\r\nAsk 5 1\r\nOutputAnswer \"One \" 1\r\nEndIf\r\n"
      "Display \"Two? \"\r\nAsk 5 2\r\nOutputAnswer \"Two \" 2\r\nQuit\r\n";
  const ScriptImport in = ImportScript(script, ScriptSwitches{});
  ASSERT_TRUE(in.ok);
  QuestionnaireExtension model = in.extension;
  model.source = {};
  EXPECT_TRUE(model.Empty());
  ASSERT_EQ(in.keptAsWritten.size(), 2u);
  EXPECT_EQ(in.keptAsWritten[0].line, 3);
  EXPECT_NE(in.keptAsWritten[0].what.find("which is asked only later"), std::string::npos) << in.keptAsWritten[0].what;
  // Not in the questionnaire, but not lost: the If stays where it was.
  EXPECT_TRUE(in.notKept.empty());
  EXPECT_EQ(ScriptBytes(in.questionnaire, in.extension, ScriptSwitches{}, Board::RemoteAccess), script);
}

}  // namespace
