// Save through question-entry mode: the script and the definition file byte
// for byte, the lines the switches and the slots decide, and what a failed
// save leaves behind.

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <map>
#include <sys/resource.h>
#include <vector>

#include "files/file_commit.h"
#include "questionnaire/definition_file.h"
#include "screens/save_screen.h"
#include "script/script_writer.h"
#include "save_fixture.h"
#include "textscreen/drawing.h"

namespace fs = std::filesystem;

namespace {

// Splits the script at CR LF and drops the line ends. Bytes after the last CR LF are not returned:
// "Ask 5 1\r\nQuit" gives one line, so a test that finds "Quit" also shows that the line was
// terminated. An empty script gives an empty vector, and two line ends in a row give an empty
// string.
std::vector<std::string> Lines(const std::string& script) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // end + 2 steps over both bytes of the line end; stepping by one would leave the line feed at
  // the front of the next line.
  for (std::size_t end; (end = script.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(script.substr(start, end - start));
  return lines;
}

// Every file under the directory with its bytes, by relative path.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  // The map is ordered by path, so two snapshots compare equal whatever order the iterator visits
  // the entries in. Directories go in as "<dir>", so an empty directory that appears or vanishes
  // makes a difference too.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    files[fs::relative(entry.path(), root).string()] = entry.is_regular_file() ? ReadBytes(entry.path()) : "<dir>";
  return files;
}

// One save compared with a stored script. qa and svy are path prefixes in the program's own form:
// either empty, for the scratch directory itself, or a directory name ending in a backslash. The
// test cuts that last character without looking at it, so a prefix without the backslash would
// lose a letter.
struct GoldenCase {
  const char* name;
  // Runs after the fixture has turned the three switches off and cleared both prefixes, so a case
  // sets just what differs from that.
  std::function<void(Run&)> setUp;
  const char* qa;
  const char* svy;
  const char* golden;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name on a
// failure instead of a dump of the object's bytes.
void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

struct SaveGoldenTest : SaveFixture, ::testing::WithParamInterface<GoldenCase> {};

// Runs a whole save from the menu to the end of the run, then checks the exit screen, the script's
// bytes and the record's size. The record's contents are left to
// DefinitionRecordOfTheWorkedExampleMatchesTheRecordLayout.
TEST_P(SaveGoldenTest, WritesTheScriptByteForByteAndEndsThroughTheExitScreen) {
  const GoldenCase& c = GetParam();
  c.setUp(run);
  run.settings.qaPath.Assign(c.qa);
  run.settings.svyPath.Assign(c.svy);
  // The directories must exist before the save: the MissingScriptDirectory case shows that a save
  // into a missing one fails. "OUT\\" is cut to "OUT" for the host's file system, and an empty
  // prefix needs no directory.
  for (const char* prefix : {c.qa, c.svy})
    if (*prefix != 0)
      fs::create_directories(dir.path() / std::string(prefix).substr(0, std::string(prefix).size() - 1));
  Save();
  // An assertion rather than an expectation, because the lines below dereference run.ended. If the
  // run did not end, run.exhausted goes into the failure message.
  ASSERT_TRUE(run.ended) << run.exhausted;
  EXPECT_EQ(run.ended->exitCode, 0);
  EXPECT_EQ(run.ended->kind, EndKind::Normal);
  // Columns 23 to 59 are 37 cells: three 0xFE bytes, 31 characters with the blank at either end,
  // and three 0xFE bytes again.
  EXPECT_EQ(Row(run.Last(), 9, 23, 59), "\xFE\xFE\xFE Thank you for using Askwrite! \xFE\xFE\xFE");

  // The setting holds "OUT\\" but the test reads through the host's path syntax, so the backslash
  // is swapped for a slash: "OUT/FILENAME.Q-A". For an empty prefix strlen - 1 would wrap round,
  // hence the separate branch.
  const std::string qaDir = std::string(c.qa).empty() ? "" : std::string(c.qa, strlen(c.qa) - 1) + "/";
  const std::string svyDir = std::string(c.svy).empty() ? "" : std::string(c.svy, strlen(c.svy) - 1) + "/";
  EXPECT_EQ(Script(qaDir + "FILENAME.Q-A"), Golden(c.golden));
  const std::string record = ReadBytes(dir.path() / (svyDir + "FILENAME.SVY"));
  ASSERT_EQ(record.size(), kDefinitionRecordSize);
  // Nothing but the two files: no temporary file is left.
  std::size_t files = 0;
  // is_regular_file() adds 0 or 1, so the OUT and DEF directories made above do not count towards
  // the two.
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 2u);
}

// SetUpWorkedExample switches centring on, so "N" has to be assigned after it. Of the three
// switches only askBeforeSaving is on, the reverse of the first two cases below.
void WorkedExampleSwitches(Run& run) {
  SetUpWorkedExample(run);
  run.questionnaire.centerHeaders.Assign("N");
  SetSwitches(run, 0, 1, 0);
}

// WorkedExample and WorkedExampleInDirectories share one golden file: the prefixes decide where
// the script goes and must not change a byte of it. The last argument turns each case's name into
// the test's name, so names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Scripts, SaveGoldenTest,
                         ::testing::Values(GoldenCase{"WorkedExample",
                                                      [](::Run& run) {
                                                        SetUpWorkedExample(run);
                                                        // The arguments are markoffs, ask and justify, in
                                                        // that order: dashes and justified labels on, no
                                                        // confirmation.
                                                        SetSwitches(run, 1, 0, 1);
                                                      },
                                                      "", "", "worked_example.Q-A"},
                                           GoldenCase{"WorkedExampleInDirectories",
                                                      [](::Run& run) {
                                                        SetUpWorkedExample(run);
                                                        SetSwitches(run, 1, 0, 1);
                                                      },
                                                      "OUT\\", "DEF\\", "worked_example.Q-A"},
                                           GoldenCase{"WorkedExampleOtherSwitches", WorkedExampleSwitches, "", "",
                                                      "worked_example_switches.Q-A"},
                                           GoldenCase{"EmptyAllOff", [](::Run&) {}, "", "", "empty_all_off.Q-A"},
                                           GoldenCase{"EmptyAskBeforeSaving",
                                                      [](::Run& run) { run.settings.askBeforeSaving = 1; }, "", "",
                                                      "empty_ask.Q-A"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Checks the record in two parts, because the name field at its start has bytes that may differ
// between runs, while the rest must equal the golden file.
TEST_F(SaveFixture, DefinitionRecordOfTheWorkedExampleMatchesTheRecordLayout) {
  SetUpWorkedExample(run);
  SetSwitches(run, 1, 0, 1);
  Save();
  ASSERT_TRUE(run.ended) << run.exhausted;
  const std::string record = ReadBytes(dir.path() / "FILENAME.SVY");
  // The first 14 bytes are a length byte and 13 bytes for the name. "FILENAME" fills bytes 1 to 8,
  // so bytes 9 to 13 are the ones left unchecked.
  EXPECT_EQ(record.substr(14), Golden("worked_example.SVY").substr(14));
  // The name's unused bytes carry no meaning; its length and text do.
  EXPECT_EQ(record.substr(0, 9), std::string("\x08"
                                             "FILENAME"));
  // Slot 1's question text: length byte at 203, text, then "." to byte 258.
  EXPECT_EQ(record[203], 23);
  // The length byte at 203 is followed by 55 bytes of text: 23 characters from 204 to 226, then 32
  // dots from 227 to 258. That makes 56 bytes for the field, so the next slot's length byte is at
  // 259.
  EXPECT_EQ(record.substr(204, 23), "What is your full name?");
  EXPECT_EQ(record.substr(227, 32), std::string(32, '.'));
  EXPECT_EQ(record[259], 28);  // slot 2 follows at 203 + 56
}

// One row: what to set up, and the script lines that must and must not be
// there (a line must not start with any of the absent prefixes).
struct LineCase {
  const char* name;
  std::function<void(Run&)> setUp;
  // Whole lines, compared exactly: a trailing blank inside the quotes or a doubled blank counts.
  // "Ask  5 1" and "Ask 5 1" are different lines.
  std::vector<std::string> present;
  std::vector<std::string> absentPrefixes;
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

struct SaveLinesTest : SaveFixture, ::testing::WithParamInterface<LineCase> {};

// Looks for lines anywhere in the script and says nothing about their order or how often they
// occur; SecurityAndFlagsStandBetweenIfAndEndIf checks order.
TEST_P(SaveLinesTest, WritesTheLinesTheQuestionnaireCallsFor) {
  GetParam().setUp(run);
  Save();
  ASSERT_TRUE(run.ended) << run.exhausted;
  const std::vector<std::string> lines = Lines(Script());
  for (const std::string& line : GetParam().present)
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << "missing: " << line;
  // rfind(prefix, 0) can match at position 0 only, so it equals 0 just when the line starts with
  // the prefix. The same text further along in a line is allowed.
  for (const std::string& prefix : GetParam().absentPrefixes)
    for (const std::string& line : lines) EXPECT_NE(line.rfind(prefix, 0), 0u) << "unexpected: " << line;
}

// Fills one slot and leaves the others as they are, so a case calls it once for each slot it
// needs. Slot numbers count from 1.
void OneSlot(Run& run, int q, const char* text, const char* label, const char* length) {
  SetSlot(run, q, text, label, length);
}

// 61 running digits, so that a cut shows exactly where it fell. Centred, the header gets 9 blanks
// and keeps its first 52 characters, 61 in all.
const std::string k61 = "1234567890123456789012345678901234567890123456789012345678901";

// Rules the table fixes: the dashes follow the length's value while Ask repeats its text, so "05"
// gives five dashes and "Ask 05 1". A header gets a bar added at its end, even after one of its
// own. A justified label is padded on the left to 20 characters. flagActions[2][0] is flag C1: the
// first index picks the letter, the second the digit; 1 writes ON, 2 writes OFF and other values
// write nothing. While asking, slot 20 takes the answer to the confirmation, so a question stored
// there is left out.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, SaveLinesTest,
    ::testing::Values(
        LineCase{"LengthZeroGivesNoDashes",
                 [](::Run& run) { run.settings.useMarkoffs = 1; OneSlot(run, 1, "Age?", "Age", "0"); },
                 {"Display \"    [\"", "Display \"\"", "Ask 0 1"}, {"Display \"-"}},
        LineCase{"LengthWithLeadingZeroStaysAsTyped",
                 [](::Run& run) { run.settings.useMarkoffs = 1; OneSlot(run, 1, "Age?", "Age", "05"); },
                 {"Display \"-----\"", "Ask 05 1", "OutputAnswer \"Age \" 1"}, {}},
        // Only a loaded file brings a blank in front; it is written as stored.
        LineCase{"LengthWithABlankInFrontStaysAsStored",
                 [](::Run& run) { run.settings.useMarkoffs = 1; SetSlot(run, 1, "Age?", "Age", " 5"); },
                 {"Display \"-----\"", "Ask  5 1"}, {"Ask 5 1"}},
        // The board takes no negative length: the field the preview shows.
        LineCase{"NegativeLengthFromAFileGivesNoDashesAndAnEmptyField",
                 [](::Run& run) { run.settings.useMarkoffs = 1; SetSlot(run, 1, "Age?", "Age", "-5"); },
                 {"Display \"\"", "Ask 0 1"}, {"Display \"-", "Ask -5"}},
        LineCase{"InnerQuotesFromAFileBecomeApostrophesAndBarsStay",
                 [](::Run& run) { run.questionnaire.headers[0].Assign("Say \"hi\"|"); SetSlot(run, 1, "A|B?", "X\"Y", "3"); },
                 {"Display \"Say 'hi'||\"", "Display \"A|B? \"", "OutputAnswer \"X'Y \" 1"}, {}},
        LineCase{"SlotsKeepTheirNumbers",
                 [](::Run& run) { OneSlot(run, 3, "Three?", "Three", "30"); OneSlot(run, 7, "Seven?", "Seven", "30"); },
                 {"Ask 30 3", "Ask 30 7", "OutputAnswer \"Seven \" 7"}, {"Ask 30 1", "Ask 30 2"}},
        LineCase{"IncompleteSlotsBetweenAreSkipped",
                 [](::Run& run) { OneSlot(run, 1, "One?", "One", "5"); OneSlot(run, 2, "Two?", "", "5"); OneSlot(run, 3, "Three?", "Three", "");
                      // Slot 2 lacks its label and slot 3 its length, so only 1 and 4 are written.
                      // The absent prefix "Ask  3" has two blanks, as an empty length would leave
                      // it.
                      OneSlot(run, 4, "Four?", "Four", "5"); },
                 {"Ask 5 1", "Ask 5 4"}, {"Ask 5 2", "Ask  3", "Display \"Two?", "Display \"Three?"}},
        LineCase{"SecurityZeroWritesNoLine", [](::Run& run) { run.questionnaire.security = 0; }, {}, {"SetSecurity"}},
        LineCase{"NegativeSecurityWritesNoLine", [](::Run& run) { run.questionnaire.security = -5; }, {}, {"SetSecurity"}},
        LineCase{"Security32000", [](::Run& run) { run.questionnaire.security = 32000; }, {"SetSecurity 32000"}, {}},
        LineCase{"TwentyCharacterLabelIsNotPadded",
                 [](::Run& run) { run.settings.justifyLabels = 1; OneSlot(run, 1, "Q?", "ABCDEFGHIJKLMNOPQRST", "9"); },
                 {"OutputAnswer \"ABCDEFGHIJKLMNOPQRST \" 1"}, {}},
        LineCase{"JustifiedLabelsInTheReview",
                 [](::Run& run) { run.settings.justifyLabels = 1; run.settings.askBeforeSaving = 1; OneSlot(run, 2, "Q?", "Name", "9"); },
                 {"Display \"                Name \"", "ListAnswer 2", "OutputAnswer \"                Name \" 2"}, {}},
        LineCase{"LowerCaseYCentresNothing",
                 [](::Run& run) { run.questionnaire.headers[1].Assign("Hello"); run.questionnaire.centerHeaders.Assign("y"); },
                 {"Display \"Hello|\""}, {"Display \" "}},
        LineCase{"FortyAndOneCharacterHeadersCentred",
                 [](::Run& run) { run.questionnaire.headers[0].Assign(std::string(40, 'H')); run.questionnaire.headers[2].Assign("X");
                      // The blanks in front are half of what the header leaves of 80 columns,
                      // rounded down: (80 - 40) / 2 = 20 for the forty H, (80 - 1) / 2 = 39 for
                      // the single X.
                      run.questionnaire.centerHeaders.Assign("Y"); },
                 {"Display \"" + std::string(20, ' ') + std::string(40, 'H') + "|\"",
                  "Display \"" + std::string(39, ' ') + "X|\""}, {}},
        LineCase{"SixtyOneCharacterHeaderCentredIsCut",
                 [](::Run& run) { run.questionnaire.headers[0].Assign(k61); run.questionnaire.centerHeaders.Assign("Y"); },
                 {"Display \"" + std::string(9, ' ') + k61.substr(0, 52) + "|\""}, {}},
        LineCase{"SlotTwentyIsLeftOutWhileAsking",
                 [](::Run& run) { run.settings.askBeforeSaving = 1; OneSlot(run, 20, "Last?", "Last", "10"); },
                 {"GetChoice YN 20"}, {"Ask 10 20", "ListAnswer 20", "OutputAnswer"}},
        LineCase{"SlotTwentyIsWrittenOtherwise",
                 [](::Run& run) { OneSlot(run, 20, "Last?", "Last", "10"); }, {"Ask 10 20", "OutputAnswer \"Last \" 20"}, {}},
        LineCase{"FlagsInOrderAndUnknownActionsWriteNothing",
                 [](::Run& run) { auto& f = run.questionnaire.flagActions; f[3][7] = 1; f[2][0] = 2; f[0][1] = 3; f[1][1] = 200; },
                 {"SetFlag C1 OFF", "SetFlag D8 ON"}, {"SetFlag A", "SetFlag B"}},
        LineCase{"SecurityAndFlagsInsideTheConfirmation",
                 [](::Run& run) { run.settings.askBeforeSaving = 1; run.questionnaire.security = 5; run.questionnaire.flagActions[0][0] = 1; },
                 {"If 20 = \"Y\"", "SetSecurity 5", "SetFlag A1 ON", "EndIf"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// With the confirmation on, the settings must take effect only after a "Y", so their lines have to
// stand inside the If block. The SecurityAndFlagsInsideTheConfirmation case checks that the lines
// are there at all; this test checks their order.
TEST_F(SaveFixture, SecurityAndFlagsStandBetweenIfAndEndIf) {
  run.settings.askBeforeSaving = 1;
  run.questionnaire.security = 5;
  run.questionnaire.flagActions[0][0] = 1;
  Save();
  ASSERT_TRUE(run.ended) << run.exhausted;
  const std::vector<std::string> lines = Lines(Script());
  // Gives the index of the first equal line, or lines.size() when there is none.
  const auto at = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) - lines.begin(); };
  EXPECT_LT(at("If 20 = \"Y\""), at("SetSecurity 5"));
  EXPECT_LT(at("SetFlag A1 ON"), at("EndIf"));
  // Quit must be the very next line after EndIf, so nothing stands between the end of the
  // confirmation and the end of the script.
  EXPECT_EQ(at("EndIf") + 1, at("Quit"));
}

// A failed save: the old files stay, no temporary file is left, the
// questionnaire is as it was and question-entry mode is back.
struct FaultCase {
  const char* name;
  const char* qa;
  const char* svy;
  // Gets the scratch directory and runs before the first snapshot, so whatever it creates belongs
  // to the state that must survive the failed save.
  std::function<void(const fs::path&)> prepare;
  rlim_t fileSizeLimit;  // RLIM_INFINITY for none
  // Fills all twenty slots with long texts, so that the script is the file that meets the size
  // limit.
  bool bigQuestionnaire;
  const char* message;  // the start of row 1 of the error screen
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

// An old pair that can be told from a new one. The record has the full size but consists of x's,
// so a test must compare bytes and not sizes. SaveCommitFaultTest repeats both contents as
// literals, so change them together.
void OldFilesIn(const fs::path& dir) {
  fs::create_directories(dir);
  WriteBytes(dir / "FILENAME.Q-A", "old script\r\n");
  WriteBytes(dir / "FILENAME.SVY", std::string(kDefinitionRecordSize, 'x'));
}

// Sets the file size limit with SIGXFSZ ignored, so a write beyond it fails
// with an error instead of ending the test runner; undone on destruction.
struct FileSizeLimit {
  rlimit old{};
  void (*oldHandler)(int) = nullptr;
  // True once the lowered limit is in force. The test asserts it before saving, since without the
  // limit the save would simply succeed.
  bool active = false;
  explicit FileSizeLimit(rlim_t limit) {
    // Cases without a limit leave the process's limit and signal handler untouched, and the
    // destructor then has nothing to undo.
    if (limit == RLIM_INFINITY) return;
    getrlimit(RLIMIT_FSIZE, &old);
    // The signal is ignored before the limit comes down, because the default action of SIGXFSZ
    // ends the process.
    oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = old;
    // Only the soft limit is lowered. An unprivileged process may raise it again up to the hard
    // limit, but could not raise a lowered hard limit, and the destructor's restore would fail.
    lowered.rlim_cur = limit;
    active = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
  }
  ~FileSizeLimit() {
    if (!active) return;
    // The limit goes back up before the handler returns, the reverse of the constructor, so the
    // low limit is not in force while the signal can end the process.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
  }
};

struct SaveFaultTest : SaveFixture, ::testing::WithParamInterface<FaultCase> {};

// Saves with something in the way, leaves the error screen with a key and then the menu with Esc.
// Directory, questionnaire and menu must all be as they were, and the run must not have ended.
TEST_P(SaveFaultTest, LeavesOldFilesAndReturnsToTheMenu) {
  const FaultCase& c = GetParam();
  SetUpWorkedExample(run);
  run.settings.useMarkoffs = 1;
  // Twenty questions of 55 characters with 99 dashes each make a long script. The 3000-byte case
  // relies on this: its message must name the script and not the definition file.
  if (c.bigQuestionnaire)
    for (int q = 1; q <= 20; ++q) SetSlot(run, q, std::string(55, 'Q'), "Label", "99");
  run.settings.qaPath.Assign(c.qa);
  run.settings.svyPath.Assign(c.svy);
  c.prepare(dir.path());
  // Taken after prepare and before the save. The comparison below finds a changed old file as well
  // as a temporary file left behind.
  const auto before = Snapshot(dir.path());
  const Questionnaire kept = run.questionnaire;
  // Starts the menu with Save highlighted, so Enter alone picks it; Save() in the fixture gets
  // there with the S key instead.
  run.entryMenuPos = 6;
  {
    // The block ends the limit before the checks run, so later writes by the test runner are not
    // held to it.
    FileSizeLimit limit(c.fileSizeLimit);
    ASSERT_TRUE(c.fileSizeLimit == RLIM_INFINITY || limit.active);
    // Enter starts the save, Space leaves the error screen, and Esc leaves the menu once it is
    // back. Before(n) is the screen as it stood before key n, counted from 0: Before(1) is the
    // error and Before(2) the menu.
    RunScreenHeadless(run, "<Enter><Space><Wait><Esc>", EntryMenu);
  }
  // The text after << is evaluated only when the expectation fails, and then run.ended holds a
  // value, so the dereference is valid.
  EXPECT_FALSE(run.ended) << run.ended->message;
  EXPECT_EQ(run.exhausted, "");
  EXPECT_EQ(Snapshot(dir.path()), before);
  EXPECT_EQ(run.questionnaire, kept);
  ASSERT_EQ(run.screens.size(), 4u);
  const std::string error = Row(run.Before(1), 1);
  EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
  // Back in question-entry mode: row 1 redrawn with Save highlighted, the
  // desktop pattern refilled below.
  const TextScreen& menu = run.Before(2);
  // The 14 cells are a marker byte, the 12 characters of the file name and a marker byte. The
  // literal is split after \xAF because F is a hex digit and would be read as part of the escape.
  EXPECT_EQ(Row(menu, 1, 1, 14),
            "\xAF"
            "FILENAME.Q-A\xAE");
  EXPECT_EQ(Row(menu, 1, 58, 61), "Save");
  // The attribute byte is background times 16 plus foreground. AttrAt takes the column first and
  // then the row, while Row takes the row first.
  EXPECT_EQ(AttrAt(menu, 58, 1), run.palette.selectBack * 16 + run.palette.selectFore);
  EXPECT_EQ(Row(menu, 12, 1, 80), std::string(80, '\xB0'));
  EXPECT_EQ(Row(menu, 2, 1, 3), "\xCD\xCD\xCD");
}

// Several ways to fail: a directory that is missing, a prefix that is no directory, a size limit
// met in either file, and a target name taken by a directory. In MissingDefinitionDirectory the
// script's directory is fine, yet its old script must stay: the two files are replaced together or
// not at all.
INSTANTIATE_TEST_SUITE_P(
    Faults, SaveFaultTest,
    ::testing::Values(
        FaultCase{"MissingScriptDirectory", "MISSING\\", "OUT\\", [](const fs::path& d) { OldFilesIn(d / "OUT"); },
                  RLIM_INFINITY, false, "Error writing to file - MISSING\\FILENAME.Q-A"},
        FaultCase{"MissingDefinitionDirectory", "OUT\\", "MISSING\\", [](const fs::path& d) { OldFilesIn(d / "OUT"); },
                  RLIM_INFINITY, false, "Error writing to file - MISSING\\FILENAME.SVY"},
        FaultCase{"DefinitionPrefixIsAFile", "OUT\\", "PLAIN\\",
                  [](const fs::path& d) {
                    OldFilesIn(d / "OUT");
                    // PLAIN exists but is a regular file, so no path below it can be opened.
                    WriteBytes(d / "PLAIN", "a file");
                  },
                  RLIM_INFINITY, false, "Error writing to file - PLAIN\\FILENAME.SVY"},
        FaultCase{"DiskFullInTheRecord", "OUT\\", "OUT\\", [](const fs::path& d) { OldFilesIn(d / "OUT"); }, 1000,
                  false, "Error writing to file - OUT\\FILENAME.SVY: File too large"},
        FaultCase{"DiskFullInTheScript", "OUT\\", "OUT\\", [](const fs::path& d) { OldFilesIn(d / "OUT"); }, 3000, true,
                  "Error writing to file - OUT\\FILENAME.Q-A: File too large"},
        FaultCase{"TargetIsADirectory", "", "", [](const fs::path& d) { fs::create_directories(d / "FILENAME.SVY"); },
                  RLIM_INFINITY, false, "Error writing to file - FILENAME.SVY"},
        // A prefix from a hand-made ASKWRITE.CFG: its line feed is shown as
        // a glyph in the message's own row, never as a cursor move.
        FaultCase{"ControlBytesInThePrefixStayInTheirRow", "MIS\nSING\\", "OUT\\",
                  [](const fs::path& d) { OldFilesIn(d / "OUT"); }, RLIM_INFINITY, false,
                  "Error writing to file - MIS\nSING\\FILENAME.Q-A"}),
    [](const auto& info) { return std::string(info.param.name); });

// A failure injected at each step of the commit: what the pair on disk
// holds afterwards and what the screen says. Only the failure of putting the
// old definition file back leaves a mixed pair, and then the message names
// each file and what it holds.
struct StepFault {
  CommitStep step;
  std::size_t file;  // 0 the definition file, 1 the script
  // EIO unless the case says otherwise; its system text is the "Input/output error" that the
  // expected messages contain.
  int error = EIO;
};
// Kept outside the test because InjectedFault receives nothing but the step and the file. The test
// fills it before the save and TearDown empties it, so one case's faults do not reach the next.
std::vector<StepFault> injectedFaults;
// The commit's fault hook: returns the error number that the step is to fail with, or 0 to let it
// go ahead. The first entry that matches both step and file wins.
int InjectedFault(CommitStep step, std::size_t file) {
  for (const StepFault& f : injectedFaults)
    if (f.step == step && f.file == file) return f.error;
  return 0;
}

struct CommitFaultCase {
  const char* name;
  // More than one entry may take effect in the same save, for instance a failed rename followed by
  // a failed attempt to put the old file back.
  std::vector<StepFault> faults;
  bool oldFiles;       // an old pair on disk before the save
  const char* svy;     // what FILENAME.SVY holds afterwards: "old", "new" or "" (none)
  const char* qa;      // the same for FILENAME.Q-A
  const char* failed;  // the message's start after "OUT\\": the file it names first and why
  const char* onDisk;  // the second line's start
  bool keptOldRecord;  // the old record is left under a temporary name, and the message says where
};
void PrintTo(const CommitFaultCase& c, std::ostream* os) { *os << c.name; }

struct SaveCommitFaultTest : SaveFixture, ::testing::WithParamInterface<CommitFaultCase> {
  // Runs even when a failed assertion has ended the test early, so the hook and the fault list are
  // cleared in that case too.
  void TearDown() override {
    run.commitFault = nullptr;
    injectedFaults.clear();
  }
};

// Breaks the commit at the chosen step, then checks that the directory holds just the files the
// case allows, and that the message on the screen agrees with what is on disk.
TEST_P(SaveCommitFaultTest, ThePairOnDiskAndTheMessageTellTheTruth) {
  const CommitFaultCase& c = GetParam();
  SetUpWorkedExample(run);
  const fs::path out = dir.path() / "OUT";
  fs::create_directories(out);
  if (c.oldFiles) OldFilesIn(out);
  run.settings.qaPath.Assign("OUT\\");
  run.settings.svyPath.Assign("OUT\\");
  // The new contents are worked out before the save, from the same questionnaire and switches, so
  // that "new" in the table means exact bytes.
  const std::string newRecord = BuildDefinitionRecord(run.questionnaire).Bytes();
  const std::string newScript = ScriptBytes(run.questionnaire, ScriptSwitchesOf(run.settings));
  injectedFaults = c.faults;
  run.commitFault = InjectedFault;
  run.entryMenuPos = 6;
  RunScreenHeadless(run, "<Enter><Space><Wait><Esc>", EntryMenu);
  EXPECT_FALSE(run.ended);
  ASSERT_EQ(run.screens.size(), 4u);

  // Turns the table's word into expected bytes. The empty word gives no value, so the file is left
  // out of the expected map and must not exist.
  const auto holds = [&](const char* which, const std::string& oldBytes, const std::string& newBytes) {
    return std::string(which) == "old"   ? std::optional<std::string>(oldBytes)
           : std::string(which) == "new" ? std::optional<std::string>(newBytes)
                                         : std::nullopt;
  };
  std::map<std::string, std::string> expected;
  if (auto svy = holds(c.svy, std::string(kDefinitionRecordSize, 'x'), newRecord)) expected["FILENAME.SVY"] = *svy;
  if (auto qa = holds(c.qa, "old script\r\n", newScript)) expected["FILENAME.Q-A"] = *qa;
  std::map<std::string, std::string> onDisk = Snapshot(out);
  std::string keptName;
  // The loop header has no increment because erase() already returns the next entry; advancing
  // again would skip one.
  for (auto it = onDisk.begin(); it != onDisk.end();) {
    // The kept old record has a name that varies, so it is matched by its start and taken out
    // before the maps are compared. In a case that expects none it stays in the map, and the
    // comparison fails.
    if (it->first.rfind("FILENAME.SVY.askwrite-", 0) == 0 && c.keptOldRecord) {
      keptName = it->first;
      EXPECT_EQ(it->second, std::string(kDefinitionRecordSize, 'x'));
      it = onDisk.erase(it);
    } else {
      ++it;
    }
  }
  EXPECT_EQ(onDisk, expected);
  EXPECT_EQ(!keptName.empty(), c.keptOldRecord);

  // The message: rows 1 on, until the line that says what is on disk.
  // The message is broken at blanks: its rows, each right-trimmed, joined
  // with one blank.
  std::string shown;
  // A long message is broken over several rows, which depends on the length of the names in it.
  // Joining the rows lets the checks below look for whole sentences, wherever the breaks fell.
  for (int row = 1; row <= 6; ++row) {
    std::string text = Row(run.Before(1), row);
    // On a blank row find_last_not_of returns npos; npos + 1 wraps to 0, so the whole row is
    // erased and the next line skips it.
    text.erase(text.find_last_not_of(' ') + 1);
    if (!text.empty()) shown += (shown.empty() ? "" : " ") + text;
  }
  const std::string start = std::string("Error writing to file - OUT\\") + c.failed;
  EXPECT_EQ(shown.rfind(start, 0), 0u) << shown;
  EXPECT_NE(shown.find(c.onDisk), std::string::npos) << shown;
  // Applies when the pair is mixed, the new record beside the old script. The message must then
  // say which file holds what. svy becomes a std::string so that the words are compared and not
  // the pointers.
  if (c.keptOldRecord && std::string(c.svy) != c.qa) {
    EXPECT_NE(shown.find("OUT\\FILENAME.SVY holds the new file"), std::string::npos) << shown;
    EXPECT_NE(shown.find("OUT\\FILENAME.Q-A still holds the old file"), std::string::npos) << shown;
  }
  if (c.keptOldRecord) {
    // The name actually found on disk must appear in the message, so that the user can find the
    // old record. The check of c.keptOldRecord above has already shown that keptName is not empty
    // here; an empty one would match any text.
    EXPECT_NE(shown.find(keptName), std::string::npos) << shown;
  }
}

// Until the script's rename has succeeded, a fault must leave the old pair, and with no old pair
// the new definition file must go again. DirectoryFsync and Finish fail with both new files in
// place, so those cases expect "new" twice and a message that says so. Keep with EIO stops the
// save, but with EPERM it does not: SecondRenameWithoutHardLinks still gets as far as the script's
// rename.
INSTANTIATE_TEST_SUITE_P(
    Steps, SaveCommitFaultTest,
    ::testing::Values(
        CommitFaultCase{"CreateDefinition",
                        {{CommitStep::Create, 0}},
                        true,
                        "old",
                        "old",
                        "FILENAME.SVY: Input/output error",
                        "Nothing was saved.",
                        false},
        CommitFaultCase{"CreateScript",
                        {{CommitStep::Create, 1}},
                        true,
                        "old",
                        "old",
                        "FILENAME.Q-A: Input/output error",
                        "Nothing was saved.",
                        false},
        CommitFaultCase{"WriteDefinition",
                        {{CommitStep::Write, 0}},
                        true,
                        "old",
                        "old",
                        "FILENAME.SVY: Input/output error",
                        "Nothing was saved.",
                        false},
        CommitFaultCase{"WriteScript",
                        {{CommitStep::Write, 1}},
                        true,
                        "old",
                        "old",
                        "FILENAME.Q-A: Input/output error",
                        "Nothing was saved.",
                        false},
        CommitFaultCase{"FsyncDefinition",
                        {{CommitStep::Fsync, 0}},
                        true,
                        "old",
                        "old",
                        "FILENAME.SVY: Input/output error",
                        "Nothing was saved.",
                        false},
        CommitFaultCase{"FsyncScript",
                        {{CommitStep::Fsync, 1}},
                        true,
                        "old",
                        "old",
                        "FILENAME.Q-A: Input/output error",
                        "Nothing was saved.",
                        false},
        CommitFaultCase{"CloseDefinition",
                        {{CommitStep::Close, 0}},
                        true,
                        "old",
                        "old",
                        "FILENAME.SVY: Input/output error",
                        "Nothing was saved.",
                        false},
        CommitFaultCase{"CloseScript",
                        {{CommitStep::Close, 1}},
                        true,
                        "old",
                        "old",
                        "FILENAME.Q-A: Input/output error",
                        "Nothing was saved.",
                        false},
        CommitFaultCase{"KeepOldDefinition",
                        {{CommitStep::Keep, 0}},
                        true,
                        "old",
                        "old",
                        "FILENAME.SVY: Input/output error",
                        "Nothing was saved.",
                        false},
        CommitFaultCase{"FirstRename",
                        {{CommitStep::Rename, 0}},
                        true,
                        "old",
                        "old",
                        "FILENAME.SVY: Input/output error",
                        "Nothing was saved.",
                        false},
        CommitFaultCase{"SecondRename",
                        {{CommitStep::Rename, 1}},
                        true,
                        "old",
                        "old",
                        "FILENAME.Q-A: Input/output error",
                        "Nothing was saved.",
                        false},
        // Without hard links the old definition file is kept as a copy,
        // which goes back all the same.
        CommitFaultCase{"SecondRenameWithoutHardLinks",
                        {{CommitStep::Keep, 0, EPERM}, {CommitStep::Rename, 1}},
                        true,
                        "old",
                        "old",
                        "FILENAME.Q-A: Input/output error",
                        "Nothing was saved.",
                        false},
        CommitFaultCase{"SecondRenameWithNoOldPair",
                        {{CommitStep::Rename, 1}},
                        false,
                        "",
                        "",
                        "FILENAME.Q-A: Input/output error",
                        "Nothing was saved.",
                        false},
        CommitFaultCase{"SecondRenameAndTheOldDefinitionCannotGoBack",
                        {{CommitStep::Rename, 1}, {CommitStep::Restore, 0}},
                        true,
                        "new",
                        "old",
                        "FILENAME.Q-A: Input/output error",
                        "The two files no longer belong together.",
                        true},
        CommitFaultCase{
            "DirectoryFlush",
            {{CommitStep::DirectoryFsync, 0}},
            true,
            "new",
            "new",
            "FILENAME.SVY: the new files are in place, but their directory could not be flushed to the disk: "
            "Input/output error",
            "Both files were saved",
            false},
        // The old definition file kept while the script was replaced can't
        // be removed: it stays, named in the message.
        CommitFaultCase{
            "RemovingTheKeptOldDefinition",
            {{CommitStep::Finish, 0}},
            true,
            "new",
            "new",
            "FILENAME.SVY: the new files are in place, but the old file kept as OUT\\FILENAME.SVY.askwrite-old-",
            "Both files were saved.",
            true}),
    [](const auto& info) { return std::string(info.param.name); });

// Calls the save screen directly, with the break already requested and no keys. The save must stop
// during the echo, before either old file is replaced.
TEST_F(SaveFixture, CtrlBreakWhileEchoingRemovesTheTemporaryFiles) {
  OldFilesIn(dir.path());
  const auto before = Snapshot(dir.path());
  run.console.breakRequested = true;
  RunScreenHeadless(run, "", SaveQuestionnaire);
  ASSERT_TRUE(run.ended) << run.exhausted;
  EXPECT_EQ(run.ended->kind, EndKind::Break);
  EXPECT_EQ(Snapshot(dir.path()), before);
  // The echo window: its frame title over row 9, the first line on row 11.
  const TextScreen& s = run.Last();
  EXPECT_EQ(Row(s, 9, 28, 52), " Saving questionnaire... ");
  // The added 128 sets the attribute's top bit, which means blinking text in the PC's text mode.
  EXPECT_EQ(AttrAt(s, 30, 9), run.palette.valueFore + 128);
  EXPECT_EQ(CharAt(s, 3, 9), 213);
  // "^C" follows the script's first line directly, so the break took effect after one echoed line.
  EXPECT_EQ(Row(s, 11, 4, 13), "PostInfo^C");
  EXPECT_EQ(AttrAt(s, 4, 11), 5);
  EXPECT_EQ(Row(s, 6, 3, 78), std::string(76, '\xB0'));
}

// Ctrl-Break once the script is written, while the old files are being
// replaced: Save finishes, so both new files are in place, and then the run
// ends with "^C" and 255 instead of the exit screen.
HeadlessConsole* breakingConsole = nullptr;
TEST_F(SaveFixture, CtrlBreakWhileTheFilesAreReplacedFinishesTheSaveThenBreaks) {
  SetUpWorkedExample(run);
  OldFilesIn(dir.path());
  const std::string newRecord = BuildDefinitionRecord(run.questionnaire).Bytes();
  const std::string newScript = ScriptBytes(run.questionnaire, ScriptSwitchesOf(run.settings));
  breakingConsole = &run.console;
  // The lambda captures nothing and reaches the console through breakingConsole instead.
  run.commitFault = ([](CommitStep step, std::size_t file) {
    // The definition file is renamed first, so the break arrives when neither new file is in place
    // yet. Returning 0 lets the rename go ahead, and the save has to finish both.
    if (step == CommitStep::Rename && file == 0) breakingConsole->breakRequested = true;
    return 0;
  });
  Save();
  run.commitFault = nullptr;
  ASSERT_TRUE(run.ended) << run.exhausted;
  EXPECT_EQ(run.ended->kind, EndKind::Break);
  EXPECT_EQ(run.ended->exitCode, 255);
  // The snapshot covers the whole directory, so it also shows that no temporary file and no kept
  // old record is left.
  EXPECT_EQ(Snapshot(dir.path()),
            (std::map<std::string, std::string>{{"FILENAME.SVY", newRecord}, {"FILENAME.Q-A", newScript}}));
}

// A 40-character prefix and a 13-character name make paths of 57 and 57
// characters; both files are written under their whole names, extension
// and all, never cut to 53 characters.
TEST_F(SaveFixture, LongPathsAreNotCut) {
  // 40 + 13 + 4 for the extension makes 57. Cut to 53 characters, both paths would lose their
  // extension and name the same file.
  const std::string prefix = std::string(39, 'P') + "\\";
  ASSERT_EQ(prefix.size(), 40u);
  fs::create_directory(dir.path() / std::string(39, 'P'));
  run.settings.qaPath.Assign(prefix);
  run.settings.svyPath.Assign(prefix);
  run.questionnaire.outputName.Assign("THIRTEENCHARS");
  Save();
  ASSERT_TRUE(run.ended) << run.exhausted;
  EXPECT_EQ(run.ended->exitCode, 0) << run.ended->message;
  EXPECT_TRUE(fs::is_regular_file(dir.path() / std::string(39, 'P') / "THIRTEENCHARS.Q-A"));
  EXPECT_TRUE(fs::is_regular_file(dir.path() / std::string(39, 'P') / "THIRTEENCHARS.SVY"));
}

// A loaded name is outside input: one that would leave the directory is
// refused with nothing written and nothing lost.
struct NameCase {
  const char* name;
  // A std::string and not a char pointer, because the Nul case has a zero byte in the middle that
  // a pointer would end at.
  std::string outputName;
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

struct SaveNameTest : SaveFixture, ::testing::WithParamInterface<NameCase> {};

// The name must be refused before any file is created. The message names the output name as the
// cause, unlike the write errors above, and the questionnaire stays so that the user can go on
// with it.
TEST_P(SaveNameTest, RefusesANameThatLeavesTheDirectory) {
  run.questionnaire.outputName.Assign(GetParam().outputName);
  // The directory exists, so the refusal can't come from a missing one.
  fs::create_directories(dir.path() / "OUT");
  run.settings.qaPath.Assign("OUT\\");
  run.settings.svyPath.Assign("OUT\\");
  const Questionnaire kept = run.questionnaire;
  RunScreenHeadless(run, "S<Enter><Space><Wait><Esc>", EntryMenu);
  EXPECT_FALSE(run.ended);
  EXPECT_EQ(run.exhausted, "");
  // OUT is still there, empty, and nothing lies beside it, where a name with ".." could have put a
  // file.
  EXPECT_EQ(Snapshot(dir.path()), (std::map<std::string, std::string>{{"OUT", "<dir>"}}));
  EXPECT_EQ(run.questionnaire, kept);
  EXPECT_EQ(Row(run.Before(2), 1).rfind("Cannot save - the output name \"", 0), 0u) << Row(run.Before(2), 1);
  // The same five cells are expected for every name in the table, whatever its length.
  EXPECT_EQ(Row(run.Before(3), 1, 10, 14), ".Q-A\xAE");  // the menu is back
}

// Covers names that are empty or stand for a directory, both kinds of separator, a drive prefix
// and control bytes. The explicit length 3 keeps the zero byte and the B inside the Nul name; the
// ControlByte literal is split because B is a hex digit and would join the escape before it.
INSTANTIATE_TEST_SUITE_P(Names, SaveNameTest,
                         ::testing::Values(NameCase{"Empty", ""}, NameCase{"Dot", "."}, NameCase{"DotDot", ".."},
                                           NameCase{"Slash", "../../ETC"}, NameCase{"Backslash", "..\\UP"},
                                           NameCase{"Drive", "C:X"}, NameCase{"Nul", std::string("A\0B", 3)},
                                           NameCase{"ControlByte",
                                                    "A\x0D"
                                                    "B"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
