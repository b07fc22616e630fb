// The checker per board: a script using all 22 RemoteAccess 2.x commands
// as documented is clean for RemoteAccess and gets an error on ProBoard for
// each command or form ProBoard ignores or misreads; notes name the board
// that is not checked for; a backtick in an OutputAnswer label is no
// finding.

#include <gtest/gtest.h>

#include <array>

#include "boards/board_model.h"
#include "script/script_check.h"

namespace {

std::string Dump(const std::vector<ScriptFinding>& findings) {
  std::string dump;
  for (const ScriptFinding& f : findings) dump += FormatFinding("T.Q-A", f) + "\n";
  return dump;
}

std::vector<ScriptFinding> Errors(const std::vector<ScriptFinding>& findings) {
  std::vector<ScriptFinding> errors;
  for (const ScriptFinding& f : findings)
    if (f.severity == FindingSeverity::Error) errors.push_back(f);
  return errors;
}

// Every command RemoteAccess 2.x lists, each line read alike by every board
// that runs the command.
const char* const kAllCommands =
    "PostInfo\r\n"                   // 1
    "ClearScreen\r\n"                // 2
    "Capitalise ON\r\n"              // 3
    "ChangeColor 11 0\r\n"           // 4
    "Display \"Your name? \"\r\n"    // 5
    "Ask 30 1\r\n"                   // 6
    "OutputAnswer \"Name: \" 1\r\n"  // 7
    "ListAnswer 1\r\n"               // 8
    "DisplayFile NEWS\r\n"           // 9
    "WaitEnter\r\n"                  // 10
    "MenuCmnd 1 MAIN\r\n"            // 11
    "Exec DOOR.BAT\r\n"              // 12
    ":AGAIN\r\n"                     // 13
    "GetChoice YN 2\r\n"             // 14
    "If 2 = \"N\"\r\n"               // 15
    "Goto AGAIN\r\n"                 // 16
    "EndIf\r\n"                      // 17
    "Assign 3 YES\r\n"               // 18
    "DefineOutput NEWUSER.ASW\r\n"   // 19
    "Commit\r\n"                     // 20
    "SetSecurity 20\r\n"             // 21
    "SetFlag A1 ON\r\n"              // 22
    "Quit\r\n";                      // 23

TEST(BoardCheck, AllRemoteAccessCommandsAreCleanForRemoteAccessAndEleBBS) {
  EXPECT_EQ(Errors(CheckScript(kAllCommands, {Board::RemoteAccess})), std::vector<ScriptFinding>{})
      << Dump(CheckScript(kAllCommands, {Board::RemoteAccess}));
  EXPECT_EQ(Errors(CheckScript(kAllCommands, {Board::EleBBS})), std::vector<ScriptFinding>{})
      << Dump(CheckScript(kAllCommands, {Board::EleBBS}));
}

TEST(BoardCheck, ProBoardGetsAnErrorForEachCommandItIgnores) {
  const std::vector<ScriptFinding> findings = CheckScript(kAllCommands, {Board::ProBoard});
  EXPECT_EQ(
      findings,
      (std::vector<ScriptFinding>{
          {16, FindingSeverity::Error, "ProBoard ignores Goto; a script that relies on it runs on (proboard)"},
          {18, FindingSeverity::Error, "ProBoard ignores Assign; a script that relies on it runs on (proboard)"},
          {19, FindingSeverity::Error, "ProBoard ignores DefineOutput; a script that relies on it runs on (proboard)"},
          {20, FindingSeverity::Error, "ProBoard ignores Commit; a script that relies on it runs on (proboard)"}}))
      << Dump(findings);
  // Checked for RemoteAccess, the same lines are notes naming ProBoard.
  for (const ScriptFinding& f : CheckScript(kAllCommands, {Board::RemoteAccess}))
    EXPECT_NE(f.message.find("(proboard)"), std::string::npos) << f.message;
}

struct BoardCase {
  const char* name;
  const char* line;  // between PostInfo and Quit, at line 2
  BoardSet boards;
  std::vector<std::string> errors;  // in order
};
void PrintTo(const BoardCase& c, std::ostream* os) { *os << c.name; }
struct BoardCheckLineTest : ::testing::TestWithParam<BoardCase> {};

TEST_P(BoardCheckLineTest, ErrorsNameTheBoardAndWhy) {
  const BoardCase& c = GetParam();
  std::vector<std::string> errors;
  for (const ScriptFinding& f : Errors(CheckScript(std::string("PostInfo\r\n") + c.line + "\r\nQuit\r\n", c.boards)))
    errors.push_back(std::to_string(f.line) + ": " + f.message);
  EXPECT_EQ(errors, c.errors);
}

constexpr BoardSet kRa{Board::RemoteAccess}, kEle{Board::EleBBS}, kPro{Board::ProBoard};
INSTANTIATE_TEST_SUITE_P(
    Lines, BoardCheckLineTest,
    ::testing::Values(
        BoardCase{"ProBoardAnswer31",
                  "Ask 10 31",
                  kPro,
                  {"2: ProBoard reads answers 1 to 30 only; 31 overwrites its memory (proboard)"}},
        BoardCase{
            "ProBoardAsk80",
            "Ask 80 1",
            kPro,
            {"2: ProBoard reads an answer into an 80-byte buffer; a length over 79 overwrites its memory (proboard)"}},
        BoardCase{
            "RemoteAccessAnswer21", "ListAnswer 21", kRa, {"2: RemoteAccess 1.10 reads answers 1 to 20 only (ra)"}},
        BoardCase{"EleBBSAnswer21IsFine", "ListAnswer 21", kEle, {}},
        BoardCase{"AllBoardsAtOnce",
                  "Ask 10 31",
                  BoardSet::All(),
                  {"2: RemoteAccess 1.10 reads answers 1 to 20 only (ra)",
                   "2: ProBoard reads answers 1 to 30 only; 31 overwrites its memory (proboard)"}},
        BoardCase{"ProBoardIfOperator",
                  "If 1 <> \"Y\"\r\nEndIf",
                  kPro,
                  {"2: \"<>\" where \"=\" belongs: ProBoard ignores the operator and tests equality (proboard)"}},
        BoardCase{"EleBBSIfOperatorIsFine", "If 1 <> \"Y\"\r\nEndIf", kEle, {}},
        BoardCase{"ProBoardNestedIf",
                  "If 1 = \"Y\"\r\nIf 2 = \"N\"\r\nEndIf\r\nEndIf",
                  kPro,
                  {"3: an If inside an If: ProBoard ends the skip of a false If at the first EndIf (proboard)"}},
        BoardCase{"ProBoardElse",
                  "If 1 = \"Y\"\r\nElse\r\nEndIf",
                  kPro,
                  {"3: ProBoard ignores Else; a script that relies on it runs on (proboard)"}},
        BoardCase{"RemoteAccessElse",
                  "If 1 = \"Y\"\r\nElse\r\nEndIf",
                  kRa,
                  {"3: RemoteAccess doesn't list Else among its commands (ra)"}},
        BoardCase{"ProBoardBackground",
                  "ChangeColor 14 1",
                  kPro,
                  {"2: ProBoard reads one number; the background 1 is ignored (proboard)"}},
        BoardCase{"ProBoardDisplayAnswer",
                  "Display \"Name: \" 1",
                  kPro,
                  {"2: ProBoard drops the answer after a Display text; EleBBS shows it (proboard)"}},
        BoardCase{"ProBoardExecWords",
                  "Exec door.bat *N",
                  kPro,
                  {"2: EleBBS passes the rest of the line, ProBoard only its first word (proboard)"}},
        BoardCase{"ProBoardByte255",
                  "Display \"a\xFF\"",
                  kPro,
                  {"2: byte 255 at column 11: ProBoard never sends it (proboard)"}},
        BoardCase{
            "EleBBSBackslash",
            "Display \"C:\\RA\"",
            kEle,
            {"2: a backslash in the quoted text at column 12: EleBBS drops it (and reads \\\" as a quote) (elebbs)"}},
        BoardCase{"EleBBSOnlyCommandForEleBBS", "Beep", kEle, {}},
        BoardCase{
            "EleBBSOnlyCommandForRemoteAccess", "Beep", kRa, {"2: unknown command \"Beep\": only EleBBS runs it (ra)"}},
        BoardCase{"EleBBSQuotedAssign",
                  "Assign 1 \"Yes\"",
                  kEle,
                  {"2: EleBBS stores the value with its double quotes (elebbs)"}},
        // EleBBS has no doubled backtick for one: the second starts a code.
        BoardCase{"DoubleBacktickIsAnErrorForEleBBS",
                  "Display \"a``b\"",
                  BoardSet::All(),
                  {"2: \"``\" at column 11: EleBBS shows one backtick and reads the second as the start of a colour "
                   "code (elebbs)"}},
        // EleBBS writes a label to the answer file as it is and never shows it.
        BoardCase{"BacktickInLabel", "OutputAnswer \"`Name` \" 1", BoardSet::All(), {}}),
    [](const testing::TestParamInfo<BoardCase>& info) { return std::string(info.param.name); });

// Each line form as each board reads it: every finding of the check for
// RemoteAccess, for EleBBS and for ProBoard. E = elebbs/, P =
// CPP/PB/PROBOARD/ in the boards' source.
struct ReadingCase {
  const char* name;
  std::string lines;  // between PostInfo and Quit, from line 2
  std::array<std::vector<std::string>, 3>
      findings;  // "LINE: error: ..." or "LINE: note: ...", by board in kBoards order
};
void PrintTo(const ReadingCase& c, std::ostream* os) { *os << c.name; }
struct BoardReadingTest : ::testing::TestWithParam<ReadingCase> {};

TEST_P(BoardReadingTest, EachBoardGetsWhatItDoes) {
  const ReadingCase& c = GetParam();
  for (std::size_t b = 0; b < kBoards.size(); ++b) {
    std::vector<std::string> findings;
    for (const ScriptFinding& f : CheckScript("PostInfo\r\n" + c.lines + "\r\nQuit\r\n", {kBoards[b]}))
      findings.push_back(std::to_string(f.line) + (f.severity == FindingSeverity::Error ? ": error: " : ": note: ") +
                         f.message);
    EXPECT_EQ(findings, c.findings[b]) << DescriptionOf(kBoards[b]).key;
  }
}

std::string Repeated(const std::string& line, int times) {
  std::string lines;
  for (int i = 0; i < times; ++i) lines += (i > 0 ? "\r\n" : "") + line;
  return lines;
}

const std::string kGlued =
    "no blank between \"=\" and the quoted text: EleBBS reads them as one operator, which is never true, and ProBoard "
    "compares with an empty text";
const std::string kDrops = "ProBoard drops the answer after a Display text; EleBBS shows it";
const std::string kFlags = "several flags on one line: EleBBS and ProBoard set only the first";
const std::string kBlink =
    "EleBBS takes colour 27 modulo 16, as 11, steady: the blink is lost (ChangeColor 11 8 blinks) (elebbs)";
const std::string kTabs =
    "a TAB at column 4 (and 1 more): ProBoard splits words on blanks only, so it misreads the line (one next to the "
    "command's name makes it skip the line); use blanks";
const std::string kTabText =
    "a TAB at column 11 in the Display text: ProBoard stops there until the caller presses Enter, and the key is lost";
const std::string kFixedTab =
    "a TAB at column 8: EleBBS cuts the arguments of Display at a fixed column, which the TAB shifts; use blanks (elebbs)";
const std::string kProBoardTab =
    "a TAB at column 8: ProBoard splits words on blanks only, so it misreads the line (one next to the command's name "
    "makes it skip the line); use blanks";
const std::string kDos51 =
    "EleBBS's DOS build reads answers 1 to 50 only and ignores 51; its 32-bit build reads 1 to 100 (elebbs)";
const std::string kPast101 =
    "answer number 101 is past every board's answers (RemoteAccess 1.10 reads 1 to 20, EleBBS 1 to 100 (its DOS build "
    "50), ProBoard 1 to 30 and overwrites its memory past them)";
const std::string kTicks =
    "\"``\" at column 15: EleBBS shows one backtick and reads the second as the start of a colour code (elebbs)";
const std::string kBothTicks =
    "\"``\" at column 12: EleBBS shows both backticks; no spelling gives one for two (elebbs)";
const std::string kLine101 =
    "the answer file's line 101 since the last Commit: EleBBS keeps 100 until Commit or the script's end and drops "
    "the rest (elebbs)";

INSTANTIATE_TEST_SUITE_P(
    Lines, BoardReadingTest,
    ::testing::Values(
        // E qasys.pas 363: the operator is the first word after the number,
        // '="Y"', unknown, so the test is false (403-414). P QUESTION.CPP
        // adjust_parms 17-49 makes '="Y"' param 2, so param 3, which case 9
        // (319-321) compares with, is empty.
        ReadingCase{"IfOperatorRunsIntoTheText",
                    "If 1 =\"Y\"\r\nEndIf",
                    {{{"2: error: " + kGlued + " (ra)"},
                      {"2: error: " + kGlued + " (elebbs)"},
                      {"2: error: " + kGlued + " (proboard)"}}}},
        // E question.pas 1019-1029 passes words 1 and 2 only; P case 5
        // (218-291) reads params 1 and 2 only.
        ReadingCase{"SeveralFlagsOnALine",
                    "SetFlag A1 ON B2 OFF",
                    {{{"2: error: " + kFlags + " (ra)"},
                      {"2: error: " + kFlags + " (elebbs)"},
                      {"2: error: " + kFlags + " (proboard)"}}}},
        // E question.pas 503 sends `F27:`B0:; colors.pas 103-114 MakeAttr
        // and `B keep 27's low four bits: 11, steady. P case 1 (158-162)
        // io.color(27): bits 0-2 and 7, in its own numbering (a script for
        // it is written in it); RemoteAccess: the DOS text colour.
        ReadingCase{"ColourAbove15",
                    "ChangeColor 27 0",
                    {{{"2: note: " + kBlink}, {"2: error: " + kBlink}, {"2: note: " + kBlink}}}},
        // E question.pas 497-507: one number gives `B0:, black; P case 1
        // reads one number anyway.
        ReadingCase{"OneColourNumber", "ChangeColor 14", {}},
        // Neither board reads a word after Quit: E qasys.pas 1361, P case 4
        // (213-215).
        ReadingCase{"WordsAfterQuit", "Quit now", {}},
        // E qasys.pas 618-624: after the text only a first word that is a
        // number is read, words ending at ";" too (wordstr.pas 34); P case 7
        // (302-315) shows param 1 only.
        ReadingCase{"CommentAfterTheText", "Display \"a|\" ; comment", {}},
        ReadingCase{"AnswerAfterTheTextBehindASemicolon",
                    "Display \"a|\" ;3",
                    {{{"2: error: " + kDrops + " (ra)"},
                      {"2: note: " + kDrops + " (ra, proboard)"},
                      {"2: error: " + kDrops + " (proboard)"}}}},
        // E qasys.pas 592-596 runs the text to the line's end; so does P
        // adjust_parms (45-49).
        ReadingCase{"TextWithoutClosingQuote", "Display \"abc", {}},
        // E qasys.pas 951-962: an EndIf with its If stack empty does
        // nothing; P has no case for EndIf.
        ReadingCase{"EndIfWithoutIf", "EndIf", {}},
        // E wordstr.pas 34 splits words on TAB as on a blank (question.pas
        // 214-236 reads Ask's words); P adjust_parms splits on blanks only,
        // so "Ask\t30\t1" is no command (127-133).
        ReadingCase{"TabsBetweenWords",
                    "Ask\t30\t1",
                    {{{"2: error: " + kTabs + " (ra)"},
                      {"2: note: " + kTabs + " (ra, proboard)"},
                      {"2: error: " + kTabs + " (proboard)"}}}},
        // E qasys.pas 936: Display's text is cut from column 8 and trimmed
        // of blanks only (centrstr.pas 118-137), so MakeDisplayStr (588)
        // finds a TAB, not a quote, and shows nothing.
        ReadingCase{"TabAfterDisplay",
                    "Display\t\"x\"",
                    {{{"2: note: " + kFixedTab, "2: error: " + kProBoardTab + " (ra)"},
                      {"2: error: " + kFixedTab, "2: note: " + kProBoardTab + " (ra, proboard)"},
                      {"2: note: " + kFixedTab, "2: error: " + kProBoardTab + " (proboard)"}}}},
        // P IO.CPP 382-387: send waits for Enter at a TAB; E sends it on.
        ReadingCase{"TabInTheDisplayText",
                    "Display \"a\tb\"",
                    {{{"2: error: " + kTabText + " (ra)"},
                      {"2: note: " + kTabText + " (ra, proboard)"},
                      {"2: error: " + kTabText + " (proboard)"}}}},
        // E qasys.pas 36-41: QAMaxAnswers is 50 in the DOS build, 100 in
        // the others. P: String answers[30] (QUESTION.CPP 87), indexed
        // without a check (case 0, 152).
        ReadingCase{"Answer51",
                    "Ask 10 51",
                    {{{"2: error: RemoteAccess 1.10 reads answers 1 to 20 only (ra)", "2: note: " + kDos51,
                       "2: note: ProBoard reads answers 1 to 30 only; 51 overwrites its memory (proboard)"},
                      {"2: note: RemoteAccess 1.10 reads answers 1 to 20 only (ra)", "2: note: " + kDos51,
                       "2: note: ProBoard reads answers 1 to 30 only; 51 overwrites its memory (proboard)"},
                      {"2: note: RemoteAccess 1.10 reads answers 1 to 20 only (ra)", "2: note: " + kDos51,
                       "2: error: ProBoard reads answers 1 to 30 only; 51 overwrites its memory (proboard)"}}}},
        ReadingCase{"Answer101",
                    "Ask 10 101",
                    {{{"2: error: " + kPast101 + " (ra)"},
                      {"2: error: " + kPast101 + " (elebbs)"},
                      {"2: error: " + kPast101 + " (proboard)"}}}},
        // E terminal.pas 592-595 and 658-659: "``" shows one backtick and
        // the second is read again, here as the start of an H code that
        // eats "handle" up to the next backtick. P shows both.
        ReadingCase{"DoubledBacktick",
                    "Display \"Your ``handle``? \"",
                    {{{"2: note: " + kTicks}, {"2: error: " + kTicks}, {"2: note: " + kTicks}}}},
        // E terminal.pas 547-553: a backtick before a character that is no
        // code shows as itself.
        ReadingCase{"BacktickBeforeADigit", "Display \"a `1 \"", {}},
        // Before a character that is no code, "``" shows both (terminal.pas
        // 547-553 for the second), as on ProBoard: a note for a writer who
        // means one.
        ReadingCase{"DoubledBacktickBeforeADigit",
                    "Display \"a ``1 \"",
                    {{{"2: note: " + kBothTicks}, {"2: note: " + kBothTicks}, {"2: note: " + kBothTicks}}}},
        // E qasys.pas 319-329: AddStr keeps 100 lines (QAMaxOutput, 42);
        // PostInfo (question.pas 933) is the first. P writes each at once
        // (case 2, 164-187).
        ReadingCase{"AnswerFileLine101",
                    "Ask 5 1\r\n" + Repeated("OutputAnswer \"A \" 1", 100),
                    {{{"102: note: " + kLine101}, {"102: error: " + kLine101}, {"102: note: " + kLine101}}}},
        // QuesCommit (qasys.pas 1487-1514) writes the lines and starts again.
        ReadingCase{"CommitEmptiesTheBuffer",
                    "Ask 5 1\r\n" + Repeated("OutputAnswer \"A \" 1", 60) + "\r\nCommit\r\n" +
                        Repeated("OutputAnswer \"A \" 1", 60),
                    {{{"63: note: ProBoard ignores Commit; a script that relies on it runs on (proboard)"},
                      {"63: note: ProBoard ignores Commit; a script that relies on it runs on (proboard)"},
                      {"63: error: ProBoard ignores Commit; a script that relies on it runs on (proboard)"}}}}),
    [](const testing::TestParamInfo<ReadingCase>& info) { return std::string(info.param.name); });

TEST(BoardCheck, BacktickInLabelIsNoFindingAtAll) {
  EXPECT_EQ(CheckScript("PostInfo\r\nOutputAnswer \"a `b c\" 1\r\nQuit\r\n", BoardSet::All()),
            std::vector<ScriptFinding>{});
}

TEST(BoardCheck, BoardListsParse) {
  const Result<BoardSet> all = ParseBoardList("all");
  ASSERT_TRUE(all);
  EXPECT_EQ(*all, BoardSet::All());
  const Result<BoardSet> two = ParseBoardList("elebbs,proboard");
  ASSERT_TRUE(two);
  EXPECT_EQ(*two, (BoardSet{Board::EleBBS, Board::ProBoard}));
  const Result<BoardSet> cut = ParseBoardList("ra,");
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error().text, "--board needs a board name (ra, elebbs, proboard or all)");
  EXPECT_FALSE(ParseBoardList("RA"));
}

TEST(BoardModel, ColoursAsEachBoardShowsThem) {
  // ProBoard: ANSI order, always bright, on black.
  EXPECT_EQ(ShownAttribute(Board::ProBoard, 14, 1), 11);  // bright cyan
  EXPECT_EQ(ShownAttribute(Board::ProBoard, 3, 0), 14);   // yellow
  EXPECT_EQ(ShownAttribute(Board::ProBoard, 4, 0), 9);    // light blue
  EXPECT_EQ(ProBoardColourFor(14), 3);
  EXPECT_EQ(ShownAttribute(Board::ProBoard, ProBoardColourFor(12), 0), 12);
  // EleBBS: modulo 16 each.
  EXPECT_EQ(ShownAttribute(Board::EleBBS, 17, 0), 1);
  EXPECT_EQ(ShownAttribute(Board::RemoteAccess, 14, 1), 0x1E);
  EXPECT_EQ(DescriptionOf(Board::EleBBS).colourAfterClearScreen, 3);
  EXPECT_EQ(DescriptionOf(Board::ProBoard).colourAfterClearScreen, 15);
}

}  // namespace
