#pragma once
// Core layer (questionnaire/): may include core headers only (text/, files/, config/, questionnaire/, script/, boards/).
// The questionnaire the sysop builds, one per run. The editing screens
// change it in place; Save and the preview only read it.

#include <array>
#include <cstdint>

#include "text/counted_text.h"

constexpr int kQuestionSlots = 20;

struct Question {
  CountedText<55> questionText;
  CountedText<20> outputLabel;
  CountedText<2> answerLength;  // one or two digits, kept as typed
  bool operator==(const Question&) const = default;
};

struct Questionnaire {
  CountedText<13> outputName{"FILENAME"};
  std::uint8_t questionColor = 11;
  std::uint8_t markoffColor = 7;
  std::uint8_t borderColor = 4;
  std::array<CountedText<61>, 3> headers{};  // headers 1 to 3 at [0] to [2]
  CountedText<1> centerHeaders{"N"};
  std::array<Question, kQuestionSlots> questions{};  // slot q at [q - 1]
  std::int16_t security = 0;
  // flagActions[letter - 1][number - 1]: 0 leave, 1 set ON, 2 set OFF.
  std::array<std::array<std::uint8_t, 8>, 4> flagActions{};
  std::uint8_t questionLimit = 20;
  bool operator==(const Questionnaire&) const = default;

  Question& Slot(int q) { return questions[q - 1]; }
  const Question& Slot(int q) const { return questions[q - 1]; }
};

// A question is complete when its question text, output label and answer
// length are all non-empty. Only complete slots are output.
bool IsComplete(const Question& question);
// The answer length read as a decimal number, blanks in front skipped; a
// text that is not a number gives 0.
int AnswerLengthValue(const Question& question);

// The slots a run offers: 19 while the caller is asked before saving (the
// script's answer 20 then holds the choice), else all 20.
constexpr std::uint8_t QuestionLimitFor(bool askBeforeSaving) { return askBeforeSaving ? 19 : 20; }
