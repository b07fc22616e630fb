#pragma once
// The run's state: everything the program keeps from one screen to the
// next, in one struct whose members start at their start-up values, so one
// assignment (ResetRunState) brings all of it back and a field added later
// can't be missed. The names the screens use (questionnaire,
// currentQuestion, mainMenuPos, entryMenuPos, previewAnswers, the working
// settings, ...) are references to its members, declared where they were.
//
// The text screen and the palette are the screen layer's own and are reset
// there (InitTextScreen, Palette{}).

#include <array>
#include <cstdint>

#include "config/counted_text.h"
#include "config/file_commit.h"
#include "config/settings.h"
#include "questionnaire/questionnaire.h"

struct RunState {
  Questionnaire questionnaire;
  std::uint8_t currentQuestion = 1;  // the slot the question editor shows
  WorkingSettings settings;
  bool configCreated = false;
  // The remembered selection of each menu screen; 1 at start-up.
  std::uint8_t mainMenuPos = 1;
  std::uint8_t entryMenuPos = 1;
  std::uint8_t currentField = 1;  // the question editor's field
  std::uint8_t optionsItem = 1;
  std::uint8_t filenameItem = 1;
  std::uint8_t colorItem = 1;
  // The preview's answers, kept between visits.
  std::array<CountedText<255>, kQuestionSlots> previewAnswers{};
  // The test seam of Save's commit; never set by the program.
  CommitFault commitFault = nullptr;
  bool operator==(const RunState&) const = default;
};

extern RunState runState;

// runState = RunState{}.
void ResetRunState();
