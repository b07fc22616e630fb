// A whole first run in an empty directory, as a sysop would make it: the
// configuration screen that start-up opens sets both prefixes empty and the
// three switches of the second worked questionnaire, then the questionnaire
// is typed in and saved.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/golden.h"
#include "support/headless_run.h"
#include "support/scoped_env.h"

namespace {

TEST(FirstRunTest, SwitchesSetOnTheConfigurationScreenShapeTheSavedScript) {
  ScratchDir dir;
  HeadlessRun run;
  const std::string keys =
      " <Wait>"               // the title screen; the sysop waits for the next one
      "<Enter><Enter>"        // .Q-A prefix: Enter on the empty field empties it
      "<Down><Enter><Enter>"  // .SVY prefix likewise
      "<Down><Enter>"         // answer markoffs off
      "<Down><Enter>"         // ask before saving on
      "<Down><Enter>"         // justified labels off
      "<Esc>"                 // written to ASKWRITE.CFG on closing
      "E<Enter>E<Enter>"      // question-entry mode, then the question editor
      "<Enter>What is your full name?<Enter><Down><Enter>Full name<Enter><Down><Enter>30<Enter>"
      "<PgDn><Home><Enter>Which city do you call from?<Enter><Down><Enter>City<Enter><Down><Enter>25<Enter>"
      "<PgDn><Home><Enter>Any comments?<Enter><End><Enter>40<Enter><Esc>"
      "M<Enter><Enter>Welcome to the new user survey<Enter>"
      "<Down><Down><Down><Down><Enter><BS>20<Enter>"
      "<Down><Enter><Enter><Esc>"                     // A1 ON
      "<Down><Enter><Down><Down><Enter><Enter><Esc>"  // B3 OFF
      "<Esc>S<Enter>";
  RunProgramHeadless(run, keys);
  ASSERT_TRUE(run.exhausted.empty()) << run.exhausted;
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.ended->exitCode, 0) << run.ended->message;
  EXPECT_EQ(ReadBytes("FILENAME.Q-A"), Golden("worked_example_switches.Q-A"));
  EXPECT_EQ(std::filesystem::file_size("FILENAME.SVY"), 1839u);
  // The configuration as the screen left it: empty prefixes, switches 0 1 0 0.
  std::string expected(86, '\0');
  expected[83] = 1;
  const std::string cfg = ReadBytes("ASKWRITE.CFG");
  ASSERT_EQ(cfg.size(), 86u);
  EXPECT_EQ(cfg[0], 0);
  EXPECT_EQ(cfg[41], 0);
  EXPECT_EQ(cfg.substr(82), expected.substr(82));
}

// Below the configuration screen that a created ASKWRITE.CFG opens: on a
// first start, that nothing is wrong; always, where drive C: is, so the
// default directories' place is known before the first Save. The lines
// are broken at blanks.
TEST(FirstRunTest, TheFirstStartSaysWhereDriveCIs) {
  struct Case {
    const char* name;
    std::string config;  // written before the run; "" writes none
    bool firstStart;
  };
  for (const Case& c : {Case{"no file", "", true}, Case{"a short file", std::string(50, 'x'), false}}) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    if (!c.config.empty()) std::ofstream("ASKWRITE.CFG", std::ios::binary) << c.config;
    ScopedEnv driveC("ASKWRITE_DRIVE_C", std::nullopt);
    ScopedEnv home("HOME", "/home/sysop");
    ScopedEnv data("XDG_DATA_HOME", std::nullopt);
    HeadlessRun run;
    RunProgramHeadless(run, " <Wait>");
    std::string note;
    for (int row = 22; row <= 24; ++row) {
      std::string text = Row(run.Last(), row);
      EXPECT_TRUE(text.back() == ' ') << text;
      text.erase(text.find_last_not_of(' ') + 1);
      if (text.empty()) continue;
      if (!note.empty()) note += ' ';
      note += text.substr(1);
    }
    const std::string drive =
        "Drive C: is /home/sysop/.local/share/askwrite/C (the default; ASKWRITE_DRIVE_C sets another).";
    EXPECT_EQ(note,
              std::string(c.firstStart ? "First start here, and nothing is wrong: ASKWRITE.CFG holds the defaults."
                                       : "ASKWRITE.CFG holds the default settings again.") +
                  " " + drive)
        << ScreenDump(run.Last());
    // The configuration screen is open above the lines.
    EXPECT_NE(Row(run.Last(), 5).find(" Askwrite v2.0 Configuration "), std::string::npos) << ScreenDump(run.Last());
  }
}

// The README's first questionnaire, key for key as it tells a newcomer: the
// output name's field holds FILENAME, which Backspace clears before NEWUSER
// is typed; the first Save writes both files on the default drive C:.
TEST(FirstRunTest, TheReadmesFirstQuestionnaireSavesNewuser) {
  ScratchDir dir;
  ScopedEnv driveC("ASKWRITE_DRIVE_C", std::nullopt);
  ScopedEnv home("HOME", dir.path().string());
  ScopedEnv data("XDG_DATA_HOME", std::nullopt);
  HeadlessRun run;
  const std::string keys =
      " <Wait>"                                                // 1. the title screen
      "<Esc>"                                                  // 2. the configuration screen
      "E<Enter>"                                               // 3. question-entry mode
      "<Enter><BS><BS><BS><BS><BS><BS><BS><BS>NEWUSER<Enter>"  // 4. the output name
      "E<Enter><Enter>What is your full name?<Enter><Down><Enter>Full name<Enter><Down><Enter>30<Enter>"
      "<PgDn><Esc>"                           // 5. the questions
      "O<Enter>Ann Lee<Enter> <Wait> <Wait>"  // 6. the preview
      "S<Enter>";                             // 7. Save
  RunProgramHeadless(run, keys);
  ASSERT_TRUE(run.exhausted.empty()) << run.exhausted << ScreenDump(run.Last());
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.ended->exitCode, 0) << run.ended->message;
  const std::filesystem::path c = dir.path() / ".local/share/askwrite/C/RA";
  EXPECT_TRUE(std::filesystem::is_regular_file(c / "NEWUSER.Q-A"));
  EXPECT_EQ(std::filesystem::file_size(c / "ASKWRITE/NEWUSER.SVY"), 1839u);
  EXPECT_NE(ReadBytes(c / "NEWUSER.Q-A").find("Display \"What is your full name? \""), std::string::npos);
}

}  // namespace
