#include "questionnaire/questionnaire.h"

Questionnaire questionnaire;
std::uint8_t currentQuestion = 1;

void ResetQuestionnaire() {
  questionnaire = Questionnaire{};
  currentQuestion = 1;
}

bool IsComplete(int slot) { return IsComplete(questionnaire.Slot(slot)); }

int AnswerLengthValue(int slot) { return AnswerLengthValue(questionnaire.Slot(slot)); }

bool IsComplete(const Question& q) {
  return !q.questionText.Empty() && !q.outputLabel.Empty() && !q.answerLength.Empty();
}

int AnswerLengthValue(const Question& question) {
  const CountedText<2>& text = question.answerLength;
  std::size_t i = 0;
  while (i < text.Size() && text[i] == ' ') ++i;
  // A sign in front is part of a decimal number; only a loaded file can
  // bring one, and a negative length gives no markoff dashes.
  int sign = 1;
  if (i < text.Size() && (text[i] == '-' || text[i] == '+')) sign = text[i++] == '-' ? -1 : 1;
  int value = 0;
  bool any = false;
  for (; i < text.Size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    value = value * 10 + (text[i] - '0');
    any = true;
  }
  return any ? sign * value : 0;
}
