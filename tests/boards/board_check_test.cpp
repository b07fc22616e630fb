// The checker per board: a script using all 22 RemoteAccess 2.x commands
// as documented is clean for RemoteAccess and gets an error on ProBoard for
// each command or form ProBoard ignores or misreads; notes name the board
// that is not checked for; a backtick in an OutputAnswer label is no
// finding.

#include <gtest/gtest.h>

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
    "PostInfo\r\n"                     // 1
    "ClearScreen\r\n"                  // 2
    "Capitalise ON\r\n"                // 3
    "ChangeColor 11 0\r\n"             // 4
    "Display \"Your name? \"\r\n"      // 5
    "Ask 30 1\r\n"                     // 6
    "OutputAnswer \"Name: \" 1\r\n"    // 7
    "ListAnswer 1\r\n"                 // 8
    "DisplayFile NEWS\r\n"             // 9
    "WaitEnter\r\n"                    // 10
    "MenuCmnd 1 MAIN\r\n"              // 11
    "Exec DOOR.BAT\r\n"                // 12
    ":AGAIN\r\n"                       // 13
    "GetChoice YN 2\r\n"               // 14
    "If 2 = \"N\"\r\n"                 // 15
    "Goto AGAIN\r\n"                   // 16
    "EndIf\r\n"                        // 17
    "Assign 3 YES\r\n"                 // 18
    "DefineOutput NEWUSER.ASW\r\n"     // 19
    "Commit\r\n"                       // 20
    "SetSecurity 20\r\n"               // 21
    "SetFlag A1 ON\r\n"                // 22
    "Quit\r\n";                        // 23

TEST(BoardCheck, AllRemoteAccessCommandsAreCleanForRemoteAccessAndEleBBS) {
  EXPECT_EQ(Errors(CheckScript(kAllCommands, {Board::RemoteAccess})), std::vector<ScriptFinding>{})
      << Dump(CheckScript(kAllCommands, {Board::RemoteAccess}));
  EXPECT_EQ(Errors(CheckScript(kAllCommands, {Board::EleBBS})), std::vector<ScriptFinding>{})
      << Dump(CheckScript(kAllCommands, {Board::EleBBS}));
}

TEST(BoardCheck, ProBoardGetsAnErrorForEachCommandItIgnores) {
  const std::vector<ScriptFinding> findings = CheckScript(kAllCommands, {Board::ProBoard});
  EXPECT_EQ(findings, (std::vector<ScriptFinding>{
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
        BoardCase{"ProBoardAnswer31", "Ask 10 31", kPro,
                  {"2: ProBoard reads answers 1 to 30 only; 31 overwrites its memory (proboard)"}},
        BoardCase{"ProBoardAsk80", "Ask 80 1", kPro,
                  {"2: ProBoard reads an answer into an 80-byte buffer; a length over 79 overwrites its memory (proboard)"}},
        BoardCase{"RemoteAccessAnswer21", "ListAnswer 21", kRa, {"2: RemoteAccess 1.10 reads answers 1 to 20 only (ra)"}},
        BoardCase{"EleBBSAnswer21IsFine", "ListAnswer 21", kEle, {}},
        BoardCase{"AllBoardsAtOnce", "Ask 10 31", BoardSet::All(),
                  {"2: RemoteAccess 1.10 reads answers 1 to 20 only (ra)",
                   "2: ProBoard reads answers 1 to 30 only; 31 overwrites its memory (proboard)"}},
        BoardCase{"ProBoardIfOperator", "If 1 <> \"Y\"\r\nEndIf", kPro,
                  {"2: \"<>\" where \"=\" belongs: ProBoard ignores the operator and tests equality (proboard)"}},
        BoardCase{"EleBBSIfOperatorIsFine", "If 1 <> \"Y\"\r\nEndIf", kEle, {}},
        BoardCase{"ProBoardNestedIf", "If 1 = \"Y\"\r\nIf 2 = \"N\"\r\nEndIf\r\nEndIf", kPro,
                  {"3: an If inside an If: ProBoard ends the skip of a false If at the first EndIf (proboard)"}},
        BoardCase{"ProBoardElse", "If 1 = \"Y\"\r\nElse\r\nEndIf", kPro,
                  {"3: ProBoard ignores Else; a script that relies on it runs on (proboard)"}},
        BoardCase{"RemoteAccessElse", "If 1 = \"Y\"\r\nElse\r\nEndIf", kRa,
                  {"3: RemoteAccess doesn't list Else among its commands (ra)"}},
        BoardCase{"ProBoardBackground", "ChangeColor 14 1", kPro,
                  {"2: ProBoard reads one number; the background 1 is ignored (proboard)"}},
        BoardCase{"ProBoardDisplayAnswer", "Display \"Name: \" 1", kPro,
                  {"2: ProBoard drops the answer after a Display text; EleBBS shows it (proboard)"}},
        BoardCase{"ProBoardExecWords", "Exec door.bat *N", kPro,
                  {"2: EleBBS passes the rest of the line, ProBoard only its first word (proboard)"}},
        BoardCase{"ProBoardByte255", "Display \"a\xFF\"", kPro, {"2: byte 255 at column 11: ProBoard never sends it (proboard)"}},
        BoardCase{"EleBBSBackslash", "Display \"C:\\RA\"", kEle,
                  {"2: a backslash in the quoted text at column 12: EleBBS drops it (and reads \\\" as a quote) (elebbs)"}},
        BoardCase{"EleBBSOnlyCommandForEleBBS", "Beep", kEle, {}},
        BoardCase{"EleBBSOnlyCommandForRemoteAccess", "Beep", kRa, {"2: unknown command \"Beep\": only EleBBS runs it (ra)"}},
        BoardCase{"EleBBSQuotedAssign", "Assign 1 \"Yes\"", kEle, {"2: EleBBS stores the value with its double quotes (elebbs)"}},
        // What "``" means to its writer, one backtick or two, no board can
        // tell: a note on every board, so that Save's scripts stay clean.
        BoardCase{"DoubleBacktickIsANoteOnly", "Display \"a``b\"", BoardSet::All(), {}},
        // EleBBS writes a label to the answer file as it is and never shows it.
        BoardCase{"BacktickInLabel", "OutputAnswer \"`Name` \" 1", BoardSet::All(), {}}),
    [](const testing::TestParamInfo<BoardCase>& info) { return std::string(info.param.name); });

TEST(BoardCheck, BacktickInLabelIsNoFindingAtAll) {
  EXPECT_EQ(CheckScript("PostInfo\r\nOutputAnswer \"a `b c\" 1\r\nQuit\r\n", BoardSet::All()), std::vector<ScriptFinding>{});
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
