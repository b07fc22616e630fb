/*
 * Tells whether a question is complete and reads its answer length as a number.
 */
#include "questionnaire/questionnaire.h"

#include "boards/board_text.h"

bool IsComplete(const Question& q) {
  return !q.questionText.Empty() && !q.outputLabel.Empty() && !q.answerLength.Empty();
}

int AnswerLengthValue(const Question& question) { return AnswerLengthNumber(question.answerLength.View()); }
