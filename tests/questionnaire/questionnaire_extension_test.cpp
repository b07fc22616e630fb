// The editor's F1 and F2 move what belongs to a question along with it.

#include <gtest/gtest.h>

#include "questionnaire/questionnaire_extension.h"
#include "support/extension_fixture.h"

namespace {

using namespace fixture;

// The slots moved as the editor moves them.
void InsertSlot(Questionnaire& q, int slot) {
  for (int i = q.questionLimit; i > slot; --i) q.Slot(i) = q.Slot(i - 1);
  q.Slot(slot) = Question{};
}
void DeleteSlot(Questionnaire& q, int slot) {
  for (int i = slot; i < q.questionLimit; ++i) q.Slot(i) = q.Slot(i + 1);
  q.Slot(q.questionLimit) = Question{};
}

TEST(QuestionnaireExtension, InsertAndDeleteMoveFormsConditionsAndChanges) {
  Extended x = EverythingFor(Board::ProBoard);
  const QuestionnaireExtension original = x.e;
  InsertSlot(x.q, 2);
  InsertQuestionSlot(x.e, 2, x.q.questionLimit);
  EXPECT_EQ(ExtensionProblem(x.q, x.e), "");
  EXPECT_TRUE(x.e.Form(2).IsDefault());
  EXPECT_EQ(x.e.Form(3).kind, QuestionKind::Choice);
  EXPECT_EQ(x.e.Form(4).kind, QuestionKind::YesNo);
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
  EXPECT_EQ(ConsequenceOf(x.e, 3), AnswerConsequence{});
  EXPECT_EQ(OwnCondition(x.e, 3), (QuestionCondition{2, "1"})) << "the friend's question moved up";

  // The choice deleted: the conditions on its answer go, its questions stay.
  DeleteSlot(x.q, 2);
  DeleteQuestionSlot(x.e, 2, x.q.questionLimit);
  EXPECT_EQ(ExtensionProblem(x.q, x.e), "");
  EXPECT_EQ(OwnCondition(x.e, 2), QuestionCondition{});
}

}  // namespace
