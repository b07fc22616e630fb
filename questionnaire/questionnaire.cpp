#include "questionnaire/questionnaire.h"

#include "questionnaire/board_text.h"

void ResetQuestionnaire() {
  questionnaire = Questionnaire{};
  currentQuestion = 1;
}

bool IsComplete(int slot) { return IsComplete(questionnaire.Slot(slot)); }

int AnswerLengthValue(int slot) { return AnswerLengthValue(questionnaire.Slot(slot)); }

bool IsComplete(const Question& q) {
  return !q.questionText.Empty() && !q.outputLabel.Empty() && !q.answerLength.Empty();
}

int AnswerLengthValue(const Question& question) { return AnswerLengthNumber(question.answerLength.View()); }
