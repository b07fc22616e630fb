// Keys typed ahead on the "press any key" screens: each of them takes the key
// that answers it and drops one more that was already waiting (the scan code
// of an extended key, or a second key typed ahead), and no more. A key typed
// once the screen has been answered reaches the screen that follows.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "screens/entry_menu.h"
#include "config/settings.h"
#include "screens/filename_screen.h"
#include "support/headless_run.h"

namespace {

struct Site {
  const char* name;
  // Runs the program or the screen with the keys.
  std::function<void(HeadlessRun&, const std::string&)> run;
  std::string lead;  // the keys that bring up the pause
  int ownBeeps;      // beeps that come with the pause itself
  // The screen that the key after the pause goes to, as it waits for it.
  std::function<bool(const TextScreen&)> isNextScreen;
};

void WholeProgram(HeadlessRun& run, const std::string& keys) { RunProgramHeadless(run, keys); }

void OnScreen(HeadlessRun& run, const std::string& keys, const std::function<void(Run&)>& screen,
              const std::function<void(Run&)>& setUp) {
  setUp(run);
  RunScreenHeadless(run, keys, [&] {
    SetWindow(run.screen, 1, 1, 80, 24);
    screen(run);
  });
}

bool Shows(const TextScreen& s, int row, const std::string& text) {
  return Row(s, row).find(text) != std::string::npos;
}

std::vector<Site> Sites() {
  return {
      {"title screen",
       [](HeadlessRun& run, const std::string& keys) {
         WriteDefaultConfigFile();
         WholeProgram(run, keys);
       },
       "", 0, [](const TextScreen& s) { return Row(s, 1, 2, 6) == "Setup" && Shows(s, 25, "Askwrite 2.0"); }},
      {"title screen, then the box of a missing ASKWRITE.CFG",
       [](HeadlessRun& run, const std::string& keys) { WholeProgram(run, keys); }, "", 1,
       [](const TextScreen& s) { return Shows(s, 5, " Askwrite v2.0 Configuration "); }},
      {"a definition file that can't be loaded",
       [](HeadlessRun& run, const std::string& keys) {
         OnScreen(run, keys, FilenameScreen, [](::Run& r) { r.settings.svyPath.Assign(""); });
       },
       "<Down><Enter>nofile<Enter>", 0,
       [](const TextScreen& s) { return Shows(s, 8, " Questionnaire Filenames ") && !Shows(s, 16, "missing"); }},
      {"a save that fails",
       [](HeadlessRun& run, const std::string& keys) {
         OnScreen(run, keys, EntryMenu, [](::Run& r) {
           r.settings.qaPath.Assign("NOPE\\");  // no such directory
           r.settings.svyPath.Assign("");
         });
       },
       "S<Enter>", 0,
       [](const TextScreen& s) {
         return Row(s, 1, 1, 14) ==
                "\xAF"
                "FILENAME.Q-A\xAE";
       }},
      {"the example preview's last pause",
       [](HeadlessRun& run, const std::string& keys) { OnScreen(run, keys, EntryMenu, [](::Run&) {}); },
       "O<Enter><Space><Wait>", 0,
       [](const TextScreen& s) {
         return Row(s, 1, 1, 14) ==
                "\xAF"
                "FILENAME.Q-A\xAE";
       }},
  };
}

TEST(TypeAheadTest, APressAnyKeyScreenDropsOneKeyTypedAheadAndNoMore) {
  struct Variant {
    const char* name;
    const char* keys;  // the answer to the pause and what follows; x sounds a beep on every next screen
    bool xReachesTheNextScreen;
  };
  const std::vector<Variant> variants = {
      {"x typed once the pause was answered", "<Space><Wait>x", true},
      {"x typed ahead is dropped", "<Space>x", false},
      {"only one key typed ahead is dropped", "<Space>yx", true},
      {"an extended key is consumed whole; x typed ahead is kept", "<Up>x", true},
  };
  for (const Site& site : Sites()) {
    for (const Variant& v : variants) {
      SCOPED_TRACE(std::string(site.name) + ": " + v.name);
      ScratchDir dir;
      HeadlessRun run;
      const std::string keys = site.lead + v.keys;
      site.run(run, keys);
      ASSERT_FALSE(run.ended) << run.ended->message;
      ASSERT_FALSE(run.exhausted.empty());  // the next screen waits for a key
      const std::size_t keyCount = ParseKeys(keys).size();
      ASSERT_EQ(run.console.KeysRead(), keyCount);
      EXPECT_EQ(run.console.beeps, site.ownBeeps + (v.xReachesTheNextScreen ? 1 : 0));
      if (v.xReachesTheNextScreen) {
        EXPECT_TRUE(site.isNextScreen(run.Before(keyCount - 1))) << ScreenDump(run.Before(keyCount - 1));
      }
    }
  }
}

// " E<Enter>" typed at once: the title screen takes the blank and drops the
// E, so Enter opens Setup, the highlighted item. With a pause after the
// blank, E reaches the main menu and Enter opens question-entry mode.
TEST(TypeAheadTest, TitleScreenKeysTypedAtOnceOrAfterAPause) {
  struct Case {
    const char* keys;
    bool setupOpened;
  };
  const std::vector<Case> cases = {
      {" E<Enter>", true},
      {" <Wait>E<Enter>", false},
      {"<F1>E<Enter>", false},  // F1's scan code is what the title drops
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ScratchDir dir;
    WriteDefaultConfigFile();
    HeadlessRun run;
    RunProgramHeadless(run, c.keys);
    ASSERT_FALSE(run.ended);
    const TextScreen& s = run.Last();
    EXPECT_EQ(Shows(s, 5, " Askwrite v2.0 Configuration "), c.setupOpened) << ScreenDump(s);
    EXPECT_EQ(Row(s, 1, 1, 14) ==
                  "\xAF"
                  "FILENAME.Q-A\xAE",
              !c.setupOpened)
        << ScreenDump(s);
  }
}

// A first run: the keys that follow the title screen's key, whether typed
// ahead or typed while the box stands for four seconds, reach the
// configuration screen; the box itself takes none of them.
TEST(TypeAheadTest, KeysTypedDuringTheFourSecondBoxReachTheConfigurationScreen) {
  // Down to the .SVY prefix, Enter and a new prefix, Esc to close; then
  // Quit from the main menu.
  const std::string configKeys = "<Down><Enter>SVY\\<Enter><Esc>Q<Enter>";
  for (const std::string title : {" <Wait>", " x"}) {  // the x is the one the title drops
    SCOPED_TRACE(title);
    ScratchDir dir;
    HeadlessRun run;
    RunProgramHeadless(run, title + configKeys);
    ASSERT_TRUE(run.ended) << run.exhausted;
    EXPECT_EQ(run.ended->exitCode, 0);
    EXPECT_GE(run.console.sleptMs, 4000u);
    EXPECT_EQ(run.settings.svyPath.Str(), "SVY\\");
    EXPECT_EQ(run.console.beeps, 1);  // the box's own
    EXPECT_EQ(run.console.KeysLeft(), 0u);
  }
}

// The key notation: <Wait> is no key, it marks the one after it as typed
// only once the program asks.
TEST(TypeAheadTest, WaitMarksTheNextKeyAsNotTypedAhead) {
  const KeyScript parsed = ParseKeyScript("a<Wait><Up><Wait><Wait>b<Enter><Wait>");
  EXPECT_EQ(parsed.keys, (std::vector<KeyPress>{{'a', 0}, {0, 72}, {'b', 0}, {13, 0}}));
  EXPECT_EQ(parsed.waitBefore, (std::vector<bool>{false, true, true, false}));
  EXPECT_EQ(ParseKeys("a<Wait>b"), (std::vector<KeyPress>{{'a', 0}, {'b', 0}}));

  HeadlessConsole console("<Wait>a<Up>");
  EXPECT_FALSE(console.KeyAvailable());  // nothing typed before the first read
  EXPECT_EQ(console.ReadKey().key, (KeyPress{'a', 0}));
  EXPECT_TRUE(console.KeyAvailable());
  EXPECT_EQ(console.ReadKey().key, (KeyPress{0, 72}));
  EXPECT_FALSE(console.KeyAvailable());  // the script is used up
}

}  // namespace
