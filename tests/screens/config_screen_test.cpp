/*
 * Drives the configuration screen, and in some tests the whole program, with scripted keys, then
 * checks the captured text screens, the settings and the bytes of the configuration file. Most
 * tests go through a HeadlessRun, where Before(k) gives the screen as it stood when key k, counted
 * from zero, was about to be read. Tests that need the screen during a pause or a child program
 * use WatchingConsole with RunWatched instead. The configuration file is shared state on disk, so
 * tests and table cases that touch it get a ScratchDir of their own.
 */
#include "screens/config_screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "app/start_up.h"
#include "config/config_file.h"
#include "config/settings.h"
#include "config/config_test_files.h"
#include "textscreen/drawing.h"
#include "support/headless_run.h"
#include "support/scoped_env.h"

namespace {

using namespace config_test;

// The screen's window is columns 5-76, rows 5-21; inside the frame, window
// row r is screen row 5 + r, and values start at screen column 34.
constexpr int kValueCol = 34;
// Item n of the menu sits on window row 2 * n, so item 1 is on screen row 7 and item 7 on row 19.
int ScreenRow(int windowRow) { return 5 + windowRow; }

// The four trailing bytes are, in order, the switches for markoffs, asking before saving,
// justified labels and monochrome.
const std::string kDefaultRecord = RecordBytes("C:\\RA\\", "C:\\RA\\ASKWRITE\\", 1, 0, 1, 0);

// Holds one scratch directory and one run per test; tests that loop over cases create their own
// pair inside the loop, so that no file or setting carries over from case to case.
struct ConfigScreenTest : ::testing::Test {
  ScratchDir dir;
  HeadlessRun run;
  // The script has to close the screen itself: if the keys run out first, exhausted is not empty
  // and the check fails. An ASSERT leaves only this helper, so the calling test still goes on to
  // its own checks.
  void Run(std::string_view keys, std::uint8_t restoreChar = 176) {
    RunScreenHeadless(run, keys, [this, restoreChar] { ConfigScreen(run, restoreChar); });
    ASSERT_TRUE(run.exhausted.empty()) << run.exhausted;
  }
};

// Remembers the screen during a long pause (the message box) and while a
// child program runs.
struct WatchingConsole : HeadlessConsole {
  using HeadlessConsole::HeadlessConsole;
  // All three stay empty until their event happens, so an empty duringPause also proves that no
  // long pause took place.
  std::optional<TextScreen> presented, duringPause, duringChild;
  std::vector<TextScreen> screens;
  // A long pause and a child are preceded by a frame: the screen they show.
  void Present(const TextScreen& screen) override {
    // Stored as a copy, because the screen passed in keeps changing after this frame.
    presented = screen;
    HeadlessConsole::Present(screen);
  }
  void Sleep(unsigned ms) override {
    // Pauses under a second are passed on but not remembered, so they cannot overwrite the message
    // box. With several long pauses the last one wins.
    if (ms >= 1000) duringPause = presented;
    HeadlessConsole::Sleep(ms);
  }
  bool RunChild(std::string_view program) override {
    duringChild = presented;
    return HeadlessConsole::RunChild(program);
  }
};

// Runs fn on a new run on the console until it returns, the program ends or
// the keys run out; screens[i] is the screen when key i was about to be read.
std::optional<ProgramEnded> RunWatched(WatchingConsole& console, const std::function<void(Run&)>& fn) {
  // A handler that the test installed beforehand is kept, and must then fill screens itself.
  if (!console.onKeyRead) console.onKeyRead = [&console](const TextScreen& s) { console.screens.push_back(s); };
  // The run is gone once this function returns, so tests look at the copies kept in the console.
  // An empty result means that fn returned or the keys ran out; only an ended program gives a
  // value.
  Run run(console);
  try {
    fn(run);
  } catch (const ProgramEnded& end) {
    return end;
  } catch (const ScriptExhausted&) {
  }
  return std::nullopt;
}

// Compares characters and attributes only; cursor and window settings may differ. Both screens are
// dumped on failure.
void ExpectSameCells(const TextScreen& a, const TextScreen& b) {
  EXPECT_TRUE(a.cells == b.cells) << "expected:\n" << ScreenDump(a) << "got:\n" << ScreenDump(b);
}

TEST(ConfigStartUpTest, WithoutTheFileTheBoxAndTheScreenComeBeforeTheMenu) {
  ScratchDir dir;
  WatchingConsole console(" <Wait><Esc><Esc><Esc>");
  bool fileBeforeTitle = false;
  console.onKeyRead = [&](const TextScreen& s) {
    // Only the first key read sees an empty list, so the file is examined while the title waits
    // for its key. Checking at the end alone could not tell whether it was written before or after
    // the title.
    if (console.screens.empty()) fileBeforeTitle = ReadBytes(kConfigFileName) == kDefaultRecord;
    console.screens.push_back(s);
  };
  const std::optional<ProgramEnded> end = RunWatched(console, RunAskwrite);
  ASSERT_TRUE(end);
  EXPECT_EQ(end->exitCode, 0);
  EXPECT_TRUE(fileBeforeTitle);
  EXPECT_EQ(ReadBytes(kConfigFileName), GoldenDefaultConfig());

  ASSERT_TRUE(console.duringPause);
  const TextScreen& box = *console.duringPause;
  EXPECT_EQ(box.At(23, 9), (Cell{218, 79}));
  EXPECT_EQ(box.At(58, 14), (Cell{217, 79}));
  // Row takes the row first and then the first and last column, while At, CharAt and AttrAt take
  // the column before the row. Columns 25 to 56 are exactly the 32 characters of the message.
  EXPECT_EQ(Row(box, 11, 25, 56), "ASKWRITE.CFG missing or corrupt!");
  EXPECT_EQ(AttrAt(box, 25, 11), 0x4B);
  EXPECT_EQ(Row(box, 12, 25, 56), "Creating new configuration file!");
  EXPECT_EQ(AttrAt(box, 25, 12), 0x4F);
  EXPECT_EQ(console.sleptMs >= 4000, true);

  ASSERT_EQ(console.screens.size(), 4u);
  // Key 1 goes to the configuration screen on a blank screen, key 2 to the
  // main menu.
  const TextScreen& config = console.screens[1];
  EXPECT_EQ(config.At(5, 5), (Cell{213, 0x1F}));
  EXPECT_EQ(Row(config, 7, 7, 32), "Path to store .Q-A files :");
  // Column 3 lies outside the window: it is blank here, whereas the main menu fills its background
  // with 0xB0.
  EXPECT_EQ(CharAt(config, 3, 12), ' ');
  EXPECT_EQ(Row(console.screens[2], 1, 2, 6), "Setup");
  EXPECT_EQ(CharAt(console.screens[2], 40, 12), 0xB0);
}

TEST(ConfigStartUpTest, WithAValidFileTheMenuFollowsTheTitle) {
  ScratchDir dir;
  // Empty paths still make a valid record, and the last byte turns monochrome on, which the
  // attributes below confirm.
  WriteBytes(kConfigFileName, RecordBytes("", "", 1, 0, 1, 1));
  WatchingConsole console(" <Wait><Esc><Esc>");
  const std::optional<ProgramEnded> end = RunWatched(console, RunAskwrite);
  ASSERT_TRUE(end);
  EXPECT_FALSE(console.duringPause);
  ASSERT_EQ(console.screens.size(), 3u);
  EXPECT_EQ(Row(console.screens[1], 1, 2, 6), "Setup");
  EXPECT_EQ(AttrAt(console.screens[1], 2, 1), 0x70);  // the monochrome scheme
  // The title's notice lines are white in the monochrome scheme.
  EXPECT_EQ(AttrAt(console.screens[0], 40, 12), 15);
}

TEST_F(ConfigScreenTest, Layout) {
  // Forty characters is the longest path the setting holds, filling columns 34 to 73; the check of
  // column 74 at the end shows that nothing spills over.
  run.settings.qaPath = CountedText<40>(std::string(40, 'Q'));
  Run("<Esc>");
  const TextScreen& s = run.Before(0);
  EXPECT_EQ(s.At(5, 5), (Cell{213, 0x1F}));
  EXPECT_EQ(s.At(76, 21), (Cell{190, 0x1F}));
  EXPECT_EQ(Row(s, 5, 26, 54), " Askwrite v2.0 Configuration ");
  EXPECT_EQ(AttrAt(s, 27, 5), 0x1C);
  const std::vector<std::string> labels = {"Path to store .Q-A files :", "Path to store .SVY files :",
                                           "Use answer markoffs      :", "Ask user before saving   :",
                                           "Justify output labels    :", "Run in monochrome mode   :",
                                           "Temporary Shell to DOS    "};
  const std::vector<std::string> values = {std::string(40, 'Q'), "C:\\RA\\ASKWRITE\\", "Yes", "No ", "Yes", "No ", ""};
  for (int i = 0; i < 7; ++i) {
    const int row = ScreenRow(2 + 2 * i);
    SCOPED_TRACE(labels[i]);
    EXPECT_EQ(Row(s, row, 7, 32), labels[i]);
    EXPECT_EQ(AttrAt(s, 7, row), i == 0 ? 0x71 : 0x1B);
    EXPECT_EQ(AttrAt(s, 8, row), i == 0 ? 0x71 : 0x1B);
    // The shell item has no value, so there is no text or colour to check in its value column.
    if (!values[i].empty()) {
      EXPECT_EQ(Row(s, row, kValueCol, kValueCol + static_cast<int>(values[i].size()) - 1), values[i]);
      EXPECT_EQ(AttrAt(s, kValueCol, row), 0x1A);
    }
  }
  EXPECT_EQ(CharAt(s, 74, ScreenRow(2)), ' ');
}

TEST_F(ConfigScreenTest, HighlightMovesAndWraps) {
  Run("<Down><Right><Up><Left><Left><Up><Down><Tab><Home><Esc>");
  // Entry k is the highlighted item before key k, so it shows the effect of key k - 1. The second
  // Left goes from item 1 round to 7, and the following Up goes to 6.
  const std::vector<int> expected = {1, 2, 3, 2, 1, 7, 6, 7, 7, 7};
  for (std::size_t k = 0; k < expected.size(); ++k) {
    SCOPED_TRACE(k);
    for (int item = 1; item <= 7; ++item)
      EXPECT_EQ(AttrAt(run.Before(k), 7, ScreenRow(2 * item)), item == expected[k] ? 0x71 : 0x1B);
  }
  EXPECT_EQ(run.console.beeps, 2);  // Tab and Home mean nothing here
}

TEST_F(ConfigScreenTest, PathEditing) {
  struct Case {
    std::string keys;  // after these keys the screen is open, with one Esc to come
    std::string qa, svy;
  };
  const std::string x41(41, 'x');
  // The rows cover, in order: letters turned to upper case, the characters . - and / dropped,
  // input cut at 40, backspace, an empty entry clearing the path, Esc keeping the old one, and the
  // last two again for the second path.
  const std::vector<Case> cases = {
      {"<Enter>c:\\bbs\\q<Enter>", "C:\\BBS\\Q", "C:\\RA\\ASKWRITE\\"},
      {"<Enter>A.B-C/D<Enter>", "ABCD", "C:\\RA\\ASKWRITE\\"},
      {"<Enter>" + x41 + "<Enter>", std::string(40, 'X'), "C:\\RA\\ASKWRITE\\"},
      {"<Enter>AB<BS>C<Enter>", "AC", "C:\\RA\\ASKWRITE\\"},
      {"<Enter><Enter>", "", "C:\\RA\\ASKWRITE\\"},
      {"<Enter>NEW<Esc>", "C:\\RA\\", "C:\\RA\\ASKWRITE\\"},
      {"<Down><Enter>d:\\s\\<Enter>", "C:\\RA\\", "D:\\S\\"},
      {"<Down><Enter><Enter>", "C:\\RA\\", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ScratchDir caseDir;
    HeadlessRun r;
    RunScreenHeadless(r, c.keys + "<Esc>", [&] { ConfigScreen(r, 176); });
    ASSERT_TRUE(r.exhausted.empty()) << r.exhausted;
    EXPECT_EQ(r.settings.qaPath.Str(), c.qa);
    EXPECT_EQ(r.settings.svyPath.Str(), c.svy);
    // Both paths are redrawn in full, without remnants of longer texts.
    const TextScreen& s = r.Before(r.console.KeysRead() - 1);
    // Pads to 42 columns, from 34 to 75, so leftovers of a longer text would show up. Paths have
    // at most 40 characters, which keeps the count from going below zero.
    const auto shown = [](const std::string& path) { return path + std::string(42 - path.size(), ' '); };
    EXPECT_EQ(Row(s, ScreenRow(2), kValueCol, 75), shown(c.qa));
    EXPECT_EQ(Row(s, ScreenRow(4), kValueCol, 75), shown(c.svy));
    // Enter was pressed, so the file is written, also after an Esc in the field.
    EXPECT_EQ(ReadBytes(kConfigFileName), RecordBytes(c.qa, c.svy, 1, 0, 1, 0));
  }
}

TEST_F(ConfigScreenTest, TheFieldStartsEmptyInTheFieldColours) {
  Run("<Enter>ab<Enter><Esc>");
  const TextScreen& s = run.Before(3);  // "ab" typed
  // The old path is gone as soon as editing starts, and unused positions show 0xFA up to column
  // 73, the fortieth of the field.
  EXPECT_EQ(Row(s, ScreenRow(2), kValueCol, kValueCol + 2), "AB\xFA");
  EXPECT_EQ(CharAt(s, kValueCol + 39, ScreenRow(2)), 0xFA);
  EXPECT_EQ(CharAt(s, kValueCol + 40, ScreenRow(2)), ' ');
  EXPECT_EQ(AttrAt(s, kValueCol, ScreenRow(2)), 0x4F);
  EXPECT_EQ(s.cursorShape, kEditCursorColour);
  EXPECT_EQ(run.Before(4).cursorShape, kHiddenCursor);
}

TEST_F(ConfigScreenTest, TheFileIsWrittenOnlyAfterAnEnter) {
  struct Case {
    std::string keys;
    bool written;
  };
  const std::vector<Case> cases = {
      {"<Esc>", false},
      {"<Down><Down>x<F1><Esc>", false},
      {"<Down><Down><Enter><Enter><Esc>", true},  // no setting changed, but Enter was pressed
  };
  // The extra bytes make a rewrite visible even when no setting changes: saving leaves just the
  // 86-byte record, while an untouched file keeps its tail.
  const std::string onDisk = RecordBytes("C:\\RA\\", "C:\\RA\\ASKWRITE\\", 1, 0, 1, 0) + "extra bytes";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ScratchDir caseDir;
    WriteBytes(kConfigFileName, onDisk);
    // Moves the time stamp into the past, so that a write right afterwards cannot end up with the
    // same time.
    BackdateFile(kConfigFileName);
    const timespec before = ModificationTime(kConfigFileName);
    HeadlessRun r;
    RunScreenHeadless(r, c.keys, [&] { ConfigScreen(r, 176); });
    ASSERT_TRUE(r.exhausted.empty()) << r.exhausted;
    const timespec after = ModificationTime(kConfigFileName);
    const bool sameTime = before.tv_sec == after.tv_sec && before.tv_nsec == after.tv_nsec;
    EXPECT_EQ(sameTime, !c.written);
    EXPECT_EQ(ReadBytes(kConfigFileName), c.written ? onDisk.substr(0, 86) : onDisk);
  }
}

TEST_F(ConfigScreenTest, SwitchesToggleAndAnyNonZeroByteCountsAsOn) {
  // A value of 2 must read as "Yes" and toggle to 0, not to 1 or 3, as the saved record shows at
  // the end.
  run.settings.useMarkoffs = 2;
  Run("<Down><Down><Enter><Down><Enter><Down><Enter><Down><Enter><Esc>");
  EXPECT_EQ(Row(run.Before(2), ScreenRow(6), kValueCol, kValueCol + 2), "Yes");
  const TextScreen& s = run.Before(run.console.KeysRead() - 1);
  EXPECT_EQ(Row(s, ScreenRow(6), kValueCol, kValueCol + 2), "No ");
  EXPECT_EQ(Row(s, ScreenRow(8), kValueCol, kValueCol + 2), "Yes");
  EXPECT_EQ(Row(s, ScreenRow(10), kValueCol, kValueCol + 2), "No ");
  EXPECT_EQ(Row(s, ScreenRow(12), kValueCol, kValueCol + 2), "Yes");
  EXPECT_EQ(ReadBytes(kConfigFileName), RecordBytes("C:\\RA\\", "C:\\RA\\ASKWRITE\\", 0, 1, 0, 1));
}

TEST_F(ConfigScreenTest, MonochromeTakesEffectOnClosing) {
  // With a valid file in place the program goes straight from title to menu, so key 1, the Enter,
  // opens the screen from there. Two Ups then wrap from item 1 to 7 and on to 6, the monochrome
  // switch.
  WriteBytes(kConfigFileName, kDefaultRecord);
  HeadlessRun program;
  RunProgramHeadless(program, " <Wait><Enter><Up><Up><Enter><Esc><Esc><Esc>");
  ASSERT_TRUE(program.ended) << program.exhausted;
  const TextScreen& open = program.Before(5);  // toggled, not yet closed
  EXPECT_EQ(Row(open, ScreenRow(12), kValueCol, kValueCol + 2), "Yes");
  EXPECT_EQ(AttrAt(open, 5, 5), 0x1F);
  EXPECT_EQ(AttrAt(open, 7, ScreenRow(2)), 0x1B);
  EXPECT_EQ(AttrAt(open, 7, ScreenRow(12)), 0x71);
  const TextScreen& menu = program.Before(6);
  EXPECT_TRUE(program.palette.monochrome);
  EXPECT_EQ(AttrAt(menu, 2, 1), 0x70);   // Setup selected, monochrome
  EXPECT_EQ(AttrAt(menu, 16, 1), 0x0F);  // Filename's hot key, monochrome
  // The screen's area shows the background pattern again.
  for (int row = 5; row <= 21; ++row) EXPECT_EQ(Row(menu, row, 5, 76), std::string(72, '\xB0')) << row;
  EXPECT_EQ(AttrAt(menu, 40, 12), 7);
  EXPECT_EQ(ReadBytes(kConfigFileName), RecordBytes("C:\\RA\\", "C:\\RA\\ASKWRITE\\", 1, 0, 1, 1));
}

TEST_F(ConfigScreenTest, ClosingRefillsTheAreaWithTheRestoreCharacter) {
  for (const std::uint8_t restoreChar : {std::uint8_t{176}, std::uint8_t{32}}) {
    SCOPED_TRACE(int{restoreChar});
    HeadlessRun r;
    SetWindow(r.screen, 1, 1, 80, 25);
    // Fills everything with a character and colour the screen does not use, so any cell changed
    // outside its area stands out.
    FillWindow(r.screen, 'x', 0x2E);
    RunScreenHeadless(r, "<Esc>", [&r, restoreChar] { ConfigScreen(r, restoreChar); });
    const TextScreen& s = r.Last();
    for (int row = 5; row <= 21; ++row)
      for (int col = 5; col <= 76; ++col) ASSERT_EQ(s.At(col, row), (Cell{restoreChar, 7})) << col << "," << row;
    // One probe just beyond each side of the area: left, right, top and bottom.
    for (const auto& [col, row] : {std::pair{4, 12}, {77, 12}, {40, 4}, {40, 22}})
      EXPECT_EQ(s.At(col, row), (Cell{'x', 0x2E})) << col << "," << row;
    // The window was set to end at row 25 before the call, so a bottom of 24 shows that closing
    // sets a window of its own and does not bring back the caller's.
    EXPECT_EQ(s.windowLeft, 1);
    EXPECT_EQ(s.windowBottom, 24);
  }
}

TEST_F(ConfigScreenTest, FailedSaveIsReportedAndTheSettingsStay) {
  // A directory with the file's name makes the save fail in a predictable way, with an error text
  // that is known beforehand.
  std::filesystem::create_directory(kConfigFileName);
  Run("<Down><Down><Enter><Esc>x");
  // The final x is there only to answer the message; having no keys left proves that the message
  // waited for it.
  EXPECT_EQ(run.console.KeysLeft(), 0u);
  const TextScreen& s = run.Before(4);
  const std::string message = "Cannot save ASKWRITE.CFG: Is a directory - press a key";
  EXPECT_EQ(Row(s, ScreenRow(15), 7, 6 + static_cast<int>(message.size())), message);
  EXPECT_EQ(AttrAt(s, 7, ScreenRow(15)), 0x1C);
  EXPECT_EQ(run.console.beeps, 1);
  // The default is 1, so 0 means that the toggle survives in memory although it could not be
  // saved.
  EXPECT_EQ(run.settings.useMarkoffs, 0);
  EXPECT_EQ(CharAt(run.Last(), 7, ScreenRow(15)), 0xB0);
}

TEST(DosShellTest, RunsTheInterpreterAndGivesTheScreenBack) {
  struct Case {
    std::string name;
    std::optional<std::string> comspec, shell;  // "SCRIPT" stands for the test script
    std::string program;                        // what runs
    bool scriptRuns;
  };
  // COMSPEC comes before SHELL, an empty COMSPEC counts as not set, and /bin/sh is used when
  // neither is there. The last row shows that a failed start still brings the user back to the
  // screen.
  const std::vector<Case> cases = {
      {"COMSPEC", "SCRIPT", "/nonexistent/sh", "SCRIPT", true},
      {"SHELL without COMSPEC", std::nullopt, "SCRIPT", "SCRIPT", true},
      {"empty COMSPEC", "", "SCRIPT", "SCRIPT", true},
      {"neither", std::nullopt, std::nullopt, "/bin/sh", false},
      {"a shell that cannot start", "/nonexistent/command.com", std::nullopt, "/nonexistent/command.com", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string script = (dir.path() / "shell.sh").string();
    const std::string marker = (dir.path() / "shell-ran").string();
    // The script leaves a marker file, which proves that it really ran, since childrenRun tells
    // only which program was asked for.
    WriteBytes(script, "#!/bin/sh\necho ran > '" + marker + "'\n");
    ::chmod(script.c_str(), 0755);
    // The script's path is known only once the scratch directory exists, so the table uses a
    // placeholder that is replaced here; an absent value stays absent.
    const auto resolve = [&](const std::optional<std::string>& v) {
      return v && *v == "SCRIPT" ? std::optional<std::string>(script) : v;
    };
    ScopedEnv comspec("COMSPEC", resolve(c.comspec));
    ScopedEnv shell("SHELL", resolve(c.shell));

    // Up wraps from the first item to the seventh, the shell; the Esc is read after the child has
    // returned and closes the screen.
    WatchingConsole console("<Up><Enter><Esc>");

    RunWatched(console, [](::Run& run) { ConfigScreen(run, 176); });
    EXPECT_EQ(console.KeysLeft(), 0u);
    EXPECT_EQ(console.childrenRun, std::vector<std::string>{c.program == "SCRIPT" ? script : c.program});
    EXPECT_EQ(std::filesystem::exists(marker), c.scriptRuns);
    ASSERT_TRUE(console.duringChild);
    EXPECT_EQ(Row(*console.duringChild, 1, 1, 49), "DOS Shell -- Type EXIT to return to Askwrite ... ");
    EXPECT_EQ(AttrAt(*console.duringChild, 1, 1), 15);
    EXPECT_EQ(CharAt(*console.duringChild, 40, 12), ' ');
    ASSERT_EQ(console.screens.size(), 3u);
    // Screen 1 is from just before the Enter and screen 2 from after the child, so equality means
    // that the whole picture came back, highlight included.
    ExpectSameCells(console.screens[1], console.screens[2]);
    EXPECT_EQ(ReadBytes(kConfigFileName), kDefaultRecord);  // Enter was pressed
  }
}

}  // namespace
