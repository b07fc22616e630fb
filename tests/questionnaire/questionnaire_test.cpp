// The rules the output relies on: which slots are complete, and the numeric
// answer length.

#include <gtest/gtest.h>

#include "questionnaire/questionnaire.h"

namespace {

// One slot's three fields with both results expected. They are independent: an empty label makes
// the slot incomplete, yet its length "30" still reads as 30.
struct SlotCase {
  const char* text;
  const char* label;
  const char* length;
  bool complete;
  int value;
};

TEST(QuestionnaireTest, CompletenessAndAnswerLengthValue) {
  // Complete means only that no field is empty, so a length of "x1" passes. Its value is then 0,
  // as for "7 " with a trailing space, while " 7" with a leading one gives 7.
  const SlotCase cases[] = {
      {"Q?", "L", "5", true, 5},   {"Q?", "L", "05", true, 5},  {"Q?", "L", "0", true, 0},  {"Q?", "L", "00", true, 0},
      {"Q?", "L", "99", true, 99}, {"Q?", "L", " 7", true, 7},  {"Q?", "L", "7 ", true, 0}, {"Q?", "L", "x1", true, 0},
      {"Q?", "", "30", false, 30}, {"Q?", "L", "-5", true, -5}, {"Q?", "L", "+5", true, 5}, {"Q?", "L", "-", true, 0},
      {"Q?", "L", "", false, 0},   {"", "L", "30", false, 30},
  };
  for (const SlotCase& c : cases) {
    Question question;
    question.questionText.Assign(c.text);
    question.outputLabel.Assign(c.label);
    question.answerLength.Assign(c.length);
    EXPECT_EQ(IsComplete(question), c.complete) << c.text << "|" << c.label << "|" << c.length;
    EXPECT_EQ(AnswerLengthValue(question), c.value) << "\"" << c.length << "\"";
  }
}

}  // namespace
