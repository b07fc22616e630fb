#pragma once
// Shared set-up for the tests that save and load questionnaires.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstring>
#include <string>
#include <string_view>

#include "screens/entry_menu.h"
#include "config/settings.h"
#include "questionnaire/questionnaire.h"
#include "support/golden.h"
#include "support/headless_run.h"

inline void SetSlot(Run& run, int q, std::string_view text, std::string_view label, std::string_view length) {
  Question& slot = run.questionnaire.Slot(q);
  slot.questionText.Assign(text);
  slot.outputLabel.Assign(label);
  slot.answerLength.Assign(length);
}

// The questionnaire of the worked example: one centred header, two complete
// slots and an incomplete third, security 20, A1 ON and B3 OFF.
inline void SetUpWorkedExample(Run& run) {
  Questionnaire& qn = run.questionnaire;
  qn.headers[0].Assign("Welcome to the new user survey");
  qn.centerHeaders.Assign("Y");
  qn.security = 20;
  qn.flagActions[0][0] = 1;
  qn.flagActions[1][2] = 2;
  SetSlot(run, 1, "What is your full name?", "Full name", "30");
  SetSlot(run, 2, "Which city do you call from?", "City", "25");
  SetSlot(run, 3, "Any comments?", "", "40");
}

inline void SetSwitches(Run& run, int markoffs, int ask, int justify) {
  run.settings.useMarkoffs = static_cast<std::uint8_t>(markoffs);
  run.settings.askBeforeSaving = static_cast<std::uint8_t>(ask);
  run.settings.justifyLabels = static_cast<std::uint8_t>(justify);
}

struct SaveFixture : ::testing::Test {
  ScratchDir dir;
  HeadlessRun run;
  void SetUp() override {
    SetSwitches(run, 0, 0, 0);
    run.settings.qaPath.Clear();  // the scratch directory
    run.settings.svyPath.Clear();
  }
  // Question-entry mode, S then Enter: Save, and whatever keys follow.
  void Save(const std::string& more = "") { RunScreenHeadless(run, "S<Enter>" + more, EntryMenu); }
  std::string Script(const std::string& name = "FILENAME.Q-A") { return ReadBytes(dir.path() / name); }
};
