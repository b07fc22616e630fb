// A new run starts fresh: what one run changed (the questionnaire, the
// settings, the menus' positions, the preview's answers) does not show in
// the next.

#include <gtest/gtest.h>

#include "support/headless_run.h"

namespace {

TEST(NewRunTest, ASecondRunStartsWhereTheFirstDidAtStartUp) {
  ScratchDir dir;
  WriteDefaultConfigFile();
  // The first run moves the main menu to Entry, opens question-entry mode,
  // renames the output, tries the preview with an answer and quits.
  HeadlessRun first;
  RunProgramHeadless(
      first,
      " <Wait>E<Enter><Enter><BS><BS><BS><BS><BS><BS><BS><BS>CHANGED<Enter>O<Enter>x<Wait>x<Wait>x<Esc><Esc><Esc><Esc><Esc>");
  ASSERT_TRUE(first.ended) << first.exhausted;
  ASSERT_EQ(first.questionnaire.outputName.View(), "CHANGED");
  ASSERT_NE(first.mainMenuPos, 1);

  // The second shows the start-up menu: Setup selected, the default name.
  HeadlessRun second;
  RunProgramHeadless(second, " <Wait>E<Enter><Esc><Esc><Esc>");
  ASSERT_TRUE(second.ended) << second.exhausted;
  const TextScreen& menu = second.Before(1);  // the main menu, first key
  EXPECT_EQ(AttrAt(menu, 2, 1), second.palette.selectBack * 16 + second.palette.selectFore);
  const TextScreen& entry = second.Before(3);  // question-entry mode
  EXPECT_EQ(Row(entry, 1, 1, 14),
            "\xAF"
            "FILENAME.Q-A\xAE");
  EXPECT_EQ(second.questionnaire, Questionnaire{});
  EXPECT_TRUE(second.previewAnswers[0].Empty());
}

}  // namespace
