// The editor's F1 and F2 move what belongs to a question along with it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "questionnaire/questionnaire_extension.h"
#include "script/script_check.h"
#include "script/script_import.h"
#include "script/script_writer.h"
#include "support/extension_fixture.h"

namespace {

using namespace fixture;

// The slots moved as the editor moves them.
void InsertSlot(Questionnaire& q, int slot) {
  // Runs from the top down so that each slot is read before it is overwritten. Inserting at 2
  // copies 2 to 3 only after 3 has gone to 4; the other way round, question 2 would fill every
  // slot above it. What stood in the last slot drops out.
  for (int i = q.questionLimit; i > slot; --i) q.Slot(i) = q.Slot(i - 1);
  // Until this runs, the slot still holds the question that was just copied one up.
  q.Slot(slot) = Question{};
}
void DeleteSlot(Questionnaire& q, int slot) {
  // Runs upwards, the reverse of the insert, for the same reason: slot i + 1 must be read before
  // it takes its own successor.
  for (int i = slot; i < q.questionLimit; ++i) q.Slot(i) = q.Slot(i + 1);
  // Nothing moves into the last slot, so without this it would repeat the question now one below
  // it.
  q.Slot(q.questionLimit) = Question{};
}

// The fixture has a choice at 2, a yes/no question at 3 and a question at 4 asked when answer 2 is
// "1". The questionnaire and its extension are separate objects, so each insert or delete is made
// on both before ExtensionProblem compares them.
TEST(QuestionnaireExtension, InsertAndDeleteMoveFormsConditionsAndChanges) {
  Extended x = EverythingFor(Board::ProBoard);
  const QuestionnaireExtension original = x.e;
  InsertSlot(x.q, 2);
  InsertQuestionSlot(x.e, 2, x.q.questionLimit);
  EXPECT_EQ(ExtensionProblem(x.q, x.e), "");
  EXPECT_TRUE(x.e.Form(2).IsDefault());
  EXPECT_EQ(x.e.Form(3).kind, QuestionKind::Choice);
  EXPECT_EQ(x.e.Form(4).kind, QuestionKind::YesNo);
  // Both numbers in the condition move: question 4 asked on answer 2 is now question 5 asked on
  // answer 3. Had only the question moved, it would depend on the new empty slot.
  EXPECT_EQ(OwnCondition(x.e, 5), (QuestionCondition{3, "1"}));
  EXPECT_EQ(OwnCondition(x.e, 2), QuestionCondition{});
  EXPECT_EQ(StepBefore(x.e, 4).kind, ItemKind::DisplayFile);
  EXPECT_EQ(ConsequenceOf(x.e, 4).value, "Y");

  DeleteSlot(x.q, 2);
  DeleteQuestionSlot(x.e, 2, x.q.questionLimit);
  EXPECT_TRUE(x.e == original) << "an insert undone by a delete";

  // The yes/no question deleted: the changes for its Yes go with it.
  DeleteSlot(x.q, 3);
  DeleteQuestionSlot(x.e, 3, x.q.questionLimit);
  EXPECT_EQ(ExtensionProblem(x.q, x.e), "");
  // Number 3 now belongs to the question that was 4, so this also shows that the deleted
  // question's changes did not pass to its successor.
  EXPECT_EQ(ConsequenceOf(x.e, 3), AnswerConsequence{});
  EXPECT_EQ(OwnCondition(x.e, 3), (QuestionCondition{2, "1"})) << "the friend's question moved up";

  // The choice deleted: the conditions on its answer go, its questions stay.
  DeleteSlot(x.q, 2);
  DeleteQuestionSlot(x.e, 2, x.q.questionLimit);
  EXPECT_EQ(ExtensionProblem(x.q, x.e), "");
  EXPECT_EQ(OwnCondition(x.e, 2), QuestionCondition{});
}

// Questions 1 to 6 of a plain questionnaire with a sequence; question 2
// asked when answer 1 is "x".
QuestionnaireExtension SixAsked(std::vector<SequenceItem> asking) {
  QuestionnaireExtension e;
  e.asking = std::move(asking);
  // The cases write out only questions 1 to 6; the rest follow here in order and without
  // conditions, so that the sequence covers every slot.
  for (int n = 7; n <= kQuestionSlots; ++n) e.asking.push_back(AskItem(n));
  return e;
}

// Each case calls SetConditionEnd for one question with a new last question. On success only the
// EndIf moves: in the first case it goes from behind question 2 to behind question 4, and the
// pause it passes stays directly before question 3. A refusal returns its reason and must leave
// the extension as it was.
TEST(QuestionnaireExtension, AConditionEndsAfterTheQuestionGiven) {
  const SequenceItem x = IfItem(1, "x"), end = EndIfItem();
  struct Case {
    const char* what;
    std::vector<SequenceItem> before;
    // The number may be any question in the run, not just its first; last is the question the run
    // should end with, which may be earlier or later than the present end.
    int number, last;
    std::vector<SequenceItem> after;  // empty: refused, unchanged
    // Only a part of the refusal is given, and it is searched for in the whole text; an empty
    // string goes with the cases that succeed.
    const char* reason;
  };
  const Case cases[] = {
      {"the run grows over the questions and the steps between them",
       {AskItem(1), x, AskItem(2), end, PauseItem(), AskItem(3), AskItem(4), AskItem(5), AskItem(6)},
       2,
       4,
       {AskItem(1), x, AskItem(2), PauseItem(), AskItem(3), AskItem(4), end, AskItem(5), AskItem(6)},
       ""},
      {"the run shrinks from any question in it; the step of the first left out stays with it",
       {AskItem(1), x, AskItem(2), AskItem(3), PauseItem(), AskItem(4), AskItem(5), end, AskItem(6)},
       4,
       3,
       {AskItem(1), x, AskItem(2), AskItem(3), end, PauseItem(), AskItem(4), AskItem(5), AskItem(6)},
       ""},
      {"a question with a condition of its own joins the run nested",
       {AskItem(1), x, AskItem(2), end, AskItem(3), IfItem(3, "y"), AskItem(4), end, AskItem(5), AskItem(6)},
       2,
       4,
       {AskItem(1), x, AskItem(2), AskItem(3), IfItem(3, "y"), AskItem(4), end, end, AskItem(5), AskItem(6)},
       ""},
      {"an end inside another run is refused",
       {AskItem(1), x, AskItem(2), end, IfItem(1, "y"), AskItem(3), AskItem(4), end, AskItem(5), AskItem(6)},
       2,
       3,
       {},
       "question 3 has a condition going on to question 4"},
      {"an end past the condition around the run is refused",
       {AskItem(1), IfItem(1, "y"), x, AskItem(2), end, AskItem(3), end, AskItem(4), AskItem(5), AskItem(6)},
       2,
       4,
       {},
       "would cut across another"},
      {"an end before the run is refused",
       {AskItem(1), x, AskItem(2), AskItem(3), end, AskItem(4), AskItem(5), AskItem(6)},
       3,
       1,
       {},
       "the condition starts at question 2"},
      {"a question asked always has no condition to end",
       {AskItem(1), x, AskItem(2), end, AskItem(3), AskItem(4), AskItem(5), AskItem(6)},
       3,
       4,
       {},
       "asked always"},
      {"a question in an Else has no condition of its own",
       {AskItem(1), x, AskItem(2), ElseItem(), AskItem(3), end, AskItem(4), AskItem(5), AskItem(6)},
       3,
       4,
       {},
       "asked always"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QuestionnaireExtension e = SixAsked(c.before);
    // Taken before the call, so that a refusal which had already moved something would show up as
    // a difference.
    const QuestionnaireExtension original = e;
    const std::string reason = SetConditionEnd(e, c.number, c.last);
    if (c.after.empty()) {
      EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
      EXPECT_TRUE(e == original);
      continue;
    }
    EXPECT_EQ(reason, "");
    // The expected sequence gets the same tail from question 7 on, so whole extensions can be
    // compared.
    EXPECT_TRUE(e == SixAsked(c.after));
  }
}

// Follows one run, questions 6 to 8 asked when answer 3 is "Y", through setting up, writing,
// importing, changing, shifting and removal. Whatever is set through one question of the run must
// be seen from the others.
TEST(QuestionnaireExtension, TheQuestionsOfARunShareOneCondition) {
  Extended x = EverythingFor(Board::RemoteAccess);
  for (int n = 6; n <= 8; ++n) SetQuestion(x.q.Slot(n), "More?", "More", "5");
  // The condition has to exist before its end can be moved: SetConditionEnd refuses a question
  // that is asked always. It starts out on question 6 alone and is then stretched to 8.
  SetOwnCondition(x.e, 6, {3, "Y"});
  ASSERT_EQ(SetConditionEnd(x.e, 6, 8), "");
  SetStepBefore(x.e, 6, PauseItem());
  SetStepBefore(x.e, 7, FileItem("SEVEN.ANS"));
  EXPECT_EQ(ExtensionProblem(x.q, x.e), "");
  for (int n = 6; n <= 8; ++n) {
    EXPECT_EQ(OwnCondition(x.e, n), (QuestionCondition{3, "Y"})) << n;
    EXPECT_EQ(ConditionRun(x.e, n), (QuestionRun{6, 8})) << n;
    EXPECT_FALSE(InOuterCondition(x.e, n)) << n;
  }
  // The first question's step runs either way; a later one's inside the run.
  const std::vector<SequenceItem> run = {PauseItem(), IfItem(3, "Y"), AskItem(6), FileItem("SEVEN.ANS"),
                                         AskItem(7),  AskItem(8),     EndIfItem()};
  // Searches for the run as one unbroken stretch, so a second If, or a step on the wrong side of
  // the first, would make it fail, whatever the fixture has before and after.
  EXPECT_NE(std::search(x.e.asking.begin(), x.e.asking.end(), run.begin(), run.end()), x.e.asking.end());
  // The pause stands before the If and not directly before question 6, yet it still counts as that
  // question's step.
  EXPECT_EQ(StepBefore(x.e, 6).kind, ItemKind::WaitEnter);
  // Each board's script holds the run in one If, is clean for the board,
  // and reads back as the same.
  for (Board board : kBoards) {
    SCOPED_TRACE(DescriptionOf(board).key);
    // The script is written only once the board is known to refuse nothing, since the checks below
    // need a complete one.
    ASSERT_TRUE(ScriptRefusals(x.q, x.e, ScriptSwitches{}, board).empty());
    const std::string script = ScriptBytes(x.q, x.e, ScriptSwitches{}, board);
    EXPECT_NE(script.find("If 3 = \"Y\"\r\n"), std::string::npos);
    // Findings of lesser severity are let through; only errors fail the test.
    for (const ScriptFinding& f : CheckScript(script, {board}))
      EXPECT_NE(f.severity, FindingSeverity::Error) << FormatFinding("X.Q-A", f);
    const ScriptImport back = ImportScript(script, ScriptSwitches{}, board);
    ASSERT_TRUE(back.ok) << back.refusal;
    // An import can succeed and still report things it dropped, so ok alone would not prove the
    // round trip.
    EXPECT_TRUE(back.notKept.empty());
    EXPECT_TRUE(back.extension == x.e) << script;
  }

  // Changed from any question of the run, it changes for all of it.
  SetOwnCondition(x.e, 7, {3, "N"});
  EXPECT_EQ(OwnCondition(x.e, 8), (QuestionCondition{3, "N"}));
  EXPECT_EQ(ConditionRun(x.e, 6), (QuestionRun{6, 8}));
  // F1 on the run's first question: the new one stands before it, outside.
  InsertQuestionSlot(x.e, 6, x.q.questionLimit);
  EXPECT_EQ(OwnCondition(x.e, 6), QuestionCondition{});
  // The run moves up whole, from 6 to 8 to 7 to 9, and does not stretch to take in the new
  // question.
  EXPECT_EQ(ConditionRun(x.e, 7), (QuestionRun{7, 9}));
  EXPECT_EQ(StepBefore(x.e, 7).kind, ItemKind::WaitEnter);
  // The questionnaire's own slots were not shifted for this insert, so the extension's numbers
  // must come back in line with them before ExtensionProblem is asked again.
  DeleteQuestionSlot(x.e, 6, x.q.questionLimit);
  // Taken away from one, it goes from all.
  SetOwnCondition(x.e, 8, {});
  for (int n = 6; n <= 8; ++n) EXPECT_EQ(ConditionRun(x.e, n), QuestionRun{}) << n;
  EXPECT_EQ(ExtensionProblem(x.q, x.e), "");
}

// Question 2 is deleted in each case and the later ones move down by one. In the third case the
// run over 2 and 3 becomes a run over 2 alone, which is the old question 3. An If left with no
// question in it must vanish, along with an outer If that held nothing else.
TEST(QuestionnaireExtension, ADeletedQuestionLeavesNoEmptyCondition) {
  const SequenceItem x = IfItem(1, "x"), end = EndIfItem();
  struct Case {
    const char* what;
    std::vector<SequenceItem> before, after;
  };
  const Case cases[] = {
      {"its condition covered it alone",
       {AskItem(1), x, AskItem(2), end, AskItem(3), AskItem(4), AskItem(5), AskItem(6)},
       {AskItem(1), AskItem(2), AskItem(3), AskItem(4), AskItem(5), AskItem(6)}},
      {"a condition around its own held nothing else",
       {AskItem(1), x, IfItem(1, "y"), AskItem(2), end, end, AskItem(3), AskItem(4), AskItem(5), AskItem(6)},
       {AskItem(1), AskItem(2), AskItem(3), AskItem(4), AskItem(5), AskItem(6)}},
      {"a run keeps its condition for the questions left",
       {AskItem(1), x, AskItem(2), AskItem(3), end, AskItem(4), AskItem(5), AskItem(6)},
       {AskItem(1), x, AskItem(2), end, AskItem(3), AskItem(4), AskItem(5), AskItem(6)}},
      {"an outer condition keeps the question after the inner one",
       {AskItem(1), x, IfItem(1, "y"), AskItem(2), end, AskItem(3), end, AskItem(4), AskItem(5), AskItem(6)},
       {AskItem(1), x, AskItem(2), end, AskItem(3), AskItem(4), AskItem(5), AskItem(6)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Questionnaire q;
    // Every slot holds the same complete question, so the questionnaire needs no matching shift
    // when question 2 is deleted from the extension alone.
    for (int n = 1; n <= kQuestionSlots; ++n) SetQuestion(q.Slot(n), "Why?", "Why", "5");
    QuestionnaireExtension e = SixAsked(c.before);
    // One block depends on the deleted answer 2 and one on answer 1, so that the first must go and
    // the second stay with its number unchanged.
    e.afterAnswers = {IfItem(2, "z"), SecurityItem(9), EndIfItem(), IfItem(1, "x"), FlagItem(3, true), EndIfItem()};
    DeleteQuestionSlot(e, 2, q.questionLimit);
    EXPECT_EQ(ExtensionProblem(q, e), "");
    // The expected extension has no changes after the answers, so only the asking order is
    // compared here and the changes are checked on their own.
    EXPECT_TRUE(e.AskingSequence() == SixAsked(c.after).AskingSequence());
    // The changes for the deleted answer go too; the others stay.
    EXPECT_TRUE(e.afterAnswers == (std::vector<SequenceItem>{IfItem(1, "x"), FlagItem(3, true), EndIfItem()}));
    // An emptied condition would show in the script as an If with EndIf on the very next line. The
    // block kept on answer 1 has its flag change between the two and does not match.
    EXPECT_EQ(ScriptBytes(q, e, ScriptSwitches{}, Board::RemoteAccess).find("If 1 = \"x\"\r\nEndIf"),
              std::string::npos);
  }
}

// Whether an If anywhere tests the answer.
bool Tested(const QuestionnaireExtension& e, int number) {
  // Both lists are searched, because an answer can decide whether a question is asked as well as
  // what changes afterwards.
  for (const std::vector<SequenceItem>* items : {&e.asking, &e.afterAnswers})
    for (const SequenceItem& item : *items)
      if (item.kind == ItemKind::If && item.number == number) return true;
  return false;
}

// Clearing differs from deleting: the slot becomes empty but keeps its number, so the other
// questions can be compared with their earlier state under the same numbers.
TEST(QuestionnaireExtension, AClearedQuestionTakesItsSettingsAndTheConditionsOnItsAnswer) {
  for (Board board : kBoards) {
    for (int n = 1; n <= 8; ++n) {
      SCOPED_TRACE(std::string(DescriptionOf(board).key) + " question " + std::to_string(n));
      // Built afresh for each question, since clearing alters it and the next pass needs the full
      // set again.
      Extended x = EverythingFor(board);
      const QuestionnaireExtension before = x.e;
      x.q.Slot(n) = Question{};
      ClearQuestionSettings(x.e, n);
      EXPECT_EQ(ExtensionProblem(x.q, x.e), "") << "nothing left dangling";
      EXPECT_TRUE(x.e.Form(n).IsDefault());
      EXPECT_EQ(StepBefore(x.e, n).kind, ItemKind::Question);
      EXPECT_EQ(OwnCondition(x.e, n), QuestionCondition{});
      EXPECT_EQ(ConsequenceOf(x.e, n), AnswerConsequence{});
      EXPECT_FALSE(Tested(x.e, n));
      // What belongs to other questions stays.
      for (int other = 1; other <= 8; ++other) {
        if (other == n) continue;
        EXPECT_TRUE(x.e.Form(other) == before.Form(other)) << other;
        // A condition on the cleared answer is expected to go, so only conditions on other answers
        // must be unchanged.
        if (OwnCondition(before, other).answer != n) {
          EXPECT_EQ(OwnCondition(x.e, other), OwnCondition(before, other)) << other;
        }
        // Changes inside a block on the cleared answer go with it, never
        // applied more widely: EleBBS's If 3 = "N" holds question 2's.
        const bool inside = n == 3 && other == 2 && DescriptionOf(board).writesNestedIf;
        EXPECT_EQ(ConsequenceOf(x.e, other), inside ? AnswerConsequence{} : ConsequenceOf(before, other)) << other;
      }
    }
  }
  // In a run the question keeps its place, and the run its condition.
  Extended x = EverythingFor(Board::RemoteAccess);
  SetQuestion(x.q.Slot(6), "More?", "More", "5");
  SetOwnCondition(x.e, 4, {2, "1"});
  ASSERT_EQ(SetConditionEnd(x.e, 4, 6), "");
  x.q.Slot(5) = Question{};
  ClearQuestionSettings(x.e, 5);
  // The cleared question 5 lies in the middle of the run, which neither splits there nor shrinks
  // to fewer questions.
  EXPECT_EQ(ConditionRun(x.e, 4), (QuestionRun{4, 6}));
  EXPECT_EQ(ExtensionProblem(x.q, x.e), "");
}

}  // namespace
