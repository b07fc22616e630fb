// The rules the output relies on: which slots are complete, and the numeric
// answer length.

#include <gtest/gtest.h>

#include "save_fixture.h"

namespace {

struct SlotCase {
  const char* text;
  const char* label;
  const char* length;
  bool complete;
  int value;
};

TEST(QuestionnaireTest, CompletenessAndAnswerLengthValue) {
  const SlotCase cases[] = {
      {"Q?", "L", "5", true, 5},   {"Q?", "L", "05", true, 5}, {"Q?", "L", "0", true, 0},
      {"Q?", "L", "00", true, 0},  {"Q?", "L", "99", true, 99}, {"Q?", "L", " 7", true, 7},
      {"Q?", "L", "7 ", true, 0},  {"Q?", "L", "x1", true, 0}, {"Q?", "", "30", false, 30},
      {"Q?", "L", "-5", true, -5}, {"Q?", "L", "+5", true, 5}, {"Q?", "L", "-", true, 0},
      {"Q?", "L", "", false, 0},   {"", "L", "30", false, 30},
  };
  for (const SlotCase& c : cases) {
    ResetQuestionnaire();
    SetSlot(4, c.text, c.label, c.length);
    EXPECT_EQ(IsComplete(4), c.complete) << c.text << "|" << c.label << "|" << c.length;
    EXPECT_EQ(AnswerLengthValue(4), c.value) << "\"" << c.length << "\"";
  }
}

TEST(QuestionnaireTest, ResetGivesTheDefaults) {
  SetSlot(1, "Q?", "L", "5");
  questionnaire.questionLimit = 19;
  questionnaire.centerHeaders.Assign("Y");
  currentQuestion = 9;
  ResetQuestionnaire();
  for (int q = 1; q <= 20; ++q) EXPECT_FALSE(IsComplete(q));
  EXPECT_EQ(questionnaire.outputName.View(), "FILENAME");
  EXPECT_EQ(questionnaire.centerHeaders.View(), "N");
  EXPECT_EQ(questionnaire.questionLimit, 20);
  EXPECT_EQ(questionnaire.questionColor, 11);
  EXPECT_EQ(questionnaire.markoffColor, 7);
  EXPECT_EQ(questionnaire.borderColor, 4);
  EXPECT_EQ(currentQuestion, 1);
}

}  // namespace
