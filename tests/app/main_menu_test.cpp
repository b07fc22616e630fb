/*
 * Plays a scripted quit from the title screen and checks the exit code, kind of end and last
 * screen.
 */
#include <gtest/gtest.h>

#include "app/main_menu.h"
#include "screen/drawing.h"
#include "support/headless_run.h"

namespace {

struct MainMenuTest : ::testing::Test {
  ScratchDir dir;
  HeadlessRun run;
};

TEST_F(MainMenuTest, QuitThroughEscEscEndsWithExitScreen) {
  RunProgramHeadless(run, " <Esc><Esc>");
  ASSERT_TRUE(run.ended) << run.exhausted;
  EXPECT_EQ(run.ended->exitCode, 0);
  EXPECT_EQ(run.ended->kind, EndKind::Normal);
  const TextScreen& s = run.Last();
  // Columns 23 to 59, both included, are 37 cells, exactly the string's length.
  EXPECT_EQ(Row(s, 9, 23, 59), "\xFE\xFE\xFE Thank you for using Askwrite! \xFE\xFE\xFE");
}

}  // namespace
