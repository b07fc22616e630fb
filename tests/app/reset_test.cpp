// The reset between runs (start-up, and every test and benchmark that
// starts clean) brings back every part of the run's state, the preview's
// answers included.

#include <gtest/gtest.h>

#include "app/entry_menu.h"
#include "app/main_menu.h"
#include "app/start_up.h"
#include "config/settings.h"
#include "editor/color_setup.h"
#include "editor/example_preview.h"
#include "editor/extended_options.h"
#include "editor/filename_screen.h"
#include "editor/question_editor.h"
#include "questionnaire/run_state.h"
#include "support/headless_run.h"

namespace {

TEST(ResetTest, ResetProgramStateBringsBackEveryPartOfTheRunState) {
  HeadlessConsole console;
  ResetHeadlessState(console);
  ASSERT_TRUE(runState == RunState{});
  // Every member away from its start-up value, through the names the
  // screens use.
  questionnaire.outputName.Assign("CHANGED");
  questionnaire.Slot(3).questionText.Assign("Why?");
  questionnaire.questionLimit = 19;
  currentQuestion = 7;
  qaPath.Clear();
  svyPath.Assign("D:\\");
  useMarkoffs = 0;
  askBeforeSaving = 1;
  justifyLabels = 0;
  monochrome = 1;
  configCreated = true;
  mainMenuPos = 2;
  entryMenuPos = 3;
  currentField = 2;
  optionsItem = 4;
  filenameItem = 2;
  colorItem = 3;
  previewAnswers[4].Assign("an answer typed in the preview");
  ASSERT_FALSE(runState == RunState{});

  ResetProgramState();
  EXPECT_TRUE(runState == RunState{});
  EXPECT_TRUE(previewAnswers[4].Empty());
  EXPECT_EQ(questionnaire.outputName.View(), "FILENAME");
  EXPECT_EQ(qaPath.View(), "C:\\RA\\");
  EXPECT_EQ(entryMenuPos, 1);
}

}  // namespace
