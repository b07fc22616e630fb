// The script checker: the program's golden scripts are clean; each broken
// line is listed once, with its line number and what a board makes of it;
// the file-level outcome and exit codes of CheckScripts.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "app/script_commands.h"
#include "script/script_check.h"
#include "screens/save_fixture.h"

namespace {

using S = FindingSeverity;

// Feeds scripts to the checker and compares the findings, first in memory and then through
// CheckScripts with real files. Single broken lines are wrapped in an otherwise good script and
// must give one finding, matched by part of its message; whole scripts must give an exact list, in
// order. Lines and files that should pass are tested for an empty list. The file tests collect
// findings and failure messages in two separate streams and check the exit code: 0 for no error, 1
// for an error or an unreadable file, 2 for no paths.
std::string Dump(const std::vector<ScriptFinding>& findings) {
  std::string dump;
  for (const ScriptFinding& f : findings) dump += FormatFinding("T.Q-A", f) + "\n";
  return dump;
}

TEST(ScriptCheck, GoldenScriptsHaveNoFindings) {
  for (const char* name : {"worked_example.Q-A", "worked_example_switches.Q-A", "empty_all_off.Q-A", "empty_ask.Q-A"}) {
    const std::string bytes = Golden(name);
    // Tells a golden file that gave no bytes from a checker fault: an empty script would otherwise
    // fail with the finding about the missing Quit.
    ASSERT_FALSE(bytes.empty()) << name;
    EXPECT_EQ(CheckScript(bytes), std::vector<ScriptFinding>{}) << name << "\n" << Dump(CheckScript(bytes));
  }
}

struct BrokenLine {
  const char* name;
  // May hold more than one line of script: the cases with a malformed If bring their own EndIf, so
  // that an unclosed If can't add a second finding.
  std::string line;  // stands from line 2, between PostInfo and Quit
  S severity;
  const char* says;  // part of the message
};
// GoogleTest finds this by argument lookup, so it must stay in the namespace of BrokenLine. The
// suite has no name generator and its tests are only numbered, so this is what shows the case's
// name in a failure.
void PrintTo(const BrokenLine& c, std::ostream* os) { *os << c.name; }

struct ScriptCheckLineTest : ::testing::TestWithParam<BrokenLine> {};

TEST_P(ScriptCheckLineTest, ListsTheLineOnceWithWhatTheBoardDoes) {
  const BrokenLine& c = GetParam();
  const std::vector<ScriptFinding> findings = CheckScript("PostInfo\r\n" + c.line + "\r\nQuit\r\n");
  ASSERT_EQ(findings.size(), 1u) << Dump(findings);
  EXPECT_EQ(findings[0].line, 2);
  EXPECT_EQ(findings[0].severity, c.severity);
  EXPECT_NE(findings[0].message.find(c.says), std::string::npos) << findings[0].message;
}

// Columns in the messages count from 1 and include the command: in Display "a, TAB, b" the opening
// quote is column 9, the a is 10 and the TAB 11. The longest case is 9 characters up to the quote,
// 246 of text and the closing quote, 256 in all, one over the limit. Several control bytes in a
// line still make a single finding, with the others counted at its end.
INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptCheckLineTest,
    ::testing::Values(
        // Commands and their argument counts and forms.
        BrokenLine{"UnknownCommand", "Displya \"Hello\"", S::Error, "unknown command \"Displya\""},
        BrokenLine{"UnknownCommandShownAsUtf8", "\x84hnlich", S::Error, "unknown command \"\xC3\xA4hnlich\""},
        BrokenLine{"ArgumentMissing", "Capitalise", S::Error, "the form is Capitalise ON|OFF"},
        BrokenLine{"ColourMissing", "ChangeColor", S::Error, "ChangeColor FOREGROUND BACKGROUND"},
        BrokenLine{"ColourNotANumber", "ChangeColor 11 x", S::Error, "\"x\" is not a number"},
        BrokenLine{"ColourTooLarge", "ChangeColor 256 0", S::Error, "colour 256 is outside 0 to 255"},
        BrokenLine{"DisplayUnquoted", "Display Hello", S::Error, "Display \"TEXT\""},
        BrokenLine{"LabelUnterminated", "OutputAnswer \"Name: 1", S::Error, "no closing double quote"},
        BrokenLine{"DisplayTrailingWord", "Display \"Hello\" 3", S::Error,
                   "ProBoard drops the answer after a Display text; EleBBS shows it (ra)"},
        BrokenLine{"AskOneArgument", "Ask 30", S::Error, "Ask LENGTH ANSWER"},
        BrokenLine{"AskNegativeLength", "Ask -3 11", S::Error, "Ask length -3 is outside 0 to 255"},
        BrokenLine{"AskLongLength", "Ask 256 1", S::Error, "Ask length 256 is outside 0 to 255"},
        BrokenLine{"AskLengthWithLetter", "Ask 3x 1", S::Error, "\"3x\" is not a number"},
        BrokenLine{"AskAnswerZero", "Ask 30 0", S::Error, "answer number 0 is outside every board's answers"},
        BrokenLine{"AskAnswer21", "Ask 30 21", S::Error, "RemoteAccess 1.10 reads answers 1 to 20 only (ra)"},
        BrokenLine{"HugeAnswerNumber", "ListAnswer 99999999999999999999", S::Error, "is past every board's answers"},
        BrokenLine{"ListAnswerNoNumber", "ListAnswer", S::Error, "ListAnswer ANSWER"},
        BrokenLine{"OutputAnswerNoNumber", "OutputAnswer \"Name \"", S::Error, "OutputAnswer \"LABEL\" ANSWER"},
        BrokenLine{"OutputAnswerInnerQuote", "OutputAnswer \"              Age\" 1 \" 3", S::Error,
                   "a double quote inside the quoted text at column 32"},
        BrokenLine{"GetChoiceNoAnswer", "GetChoice YN", S::Error, "GetChoice LETTERS ANSWER"},
        BrokenLine{"IfWithoutEquals", "If 20 \"Y\"\r\nEndIf", S::Error, "If ANSWER = \"TEXT\""},
        BrokenLine{"IfOtherOperator", "If 20 < \"Y\"\r\nEndIf", S::Error, "\"<\" where \"=\" belongs"},
        BrokenLine{"SecurityNegative", "SetSecurity -5", S::Error, "security level -5 is outside 0 to 65535"},
        BrokenLine{"FlagLetter", "SetFlag E1 ON", S::Error, "flag \"E1\" is not one of A1 to D8"},
        BrokenLine{"FlagNumber", "SetFlag A9 ON", S::Error, "flag \"A9\" is not one of A1 to D8"},
        BrokenLine{"FlagAction", "SetFlag A1 YES", S::Error, "\"YES\" is neither ON nor OFF"},
        BrokenLine{"FlagActionMissing", "SetFlag A1", S::Error, "SetFlag FLAG ON|OFF"},
        // Quoted texts.
        BrokenLine{"InnerQuoteInDisplay", "Display \"Rate us \"1 to 5\"? \"", S::Error,
                   "a double quote inside the quoted text at column 18"},
        BrokenLine{"Backslash", "Display \"Your C:\\DOOR path \"", S::Note, "EleBBS drops it"},
        BrokenLine{"Backtick", "Display \"a `b c\"", S::Note, "EleBBS reads a colour code"},
        BrokenLine{"BarInsideDisplay", "Display \"Your path | handle? \"", S::Note, "column 20 ends the line"},
        // Bytes and length.
        BrokenLine{"Tab", "Display \"a\tb\"", S::Error, "a TAB at column 11"},
        BrokenLine{"CtrlZ", "Display \"Head\x1Aline\"", S::Error,
                   "control byte ^Z (26) at column 14: a DOS board's file ends"},
        BrokenLine{"ControlByte", "Display \"Head\x1Bline\"", S::Error,
                   "control byte ^[ (27) at column 14: the boards don't"},
        BrokenLine{"Del", "Display \"Head\x7Fline\"", S::Error, "control byte ^? (127) at column 14"},
        BrokenLine{"LoneCr", "Display \"a\rb\"", S::Error,
                   "control byte ^M (13) at column 11: a DOS board's line ends"},
        BrokenLine{"ManyControlBytesOneFinding", "Display \"\x01\x02\x03\"", S::Error, "(and 2 more)"},
        BrokenLine{"LineOver255", "Display \"" + std::string(246, 'x') + "\"", S::Error,
                   "the line is 256 characters long"}));

// Lines the boards read as their writer meant: no finding at all.
TEST(ScriptCheck, AcceptsWhatTheBoardsReadAsWritten) {
  // The entries are joined into one script, so they act on each other: the If on answer 20 needs
  // the EndIf right after it, and only the later EndIf is one without an If. Several entries sit
  // on a limit, such as colour 15 on 0, security 65535, answer 20 and a line of exactly 255
  // characters.
  const std::vector<std::string> fine = {
      "display \"lower-case command names\"",
      "   Display \"leading blanks\"",
      "Ask  5   1",  // extra blanks between the arguments
      "Ask 05 20",
      "Ask 0 1",
      "Ask 79 1",
      "ChangeColor 15 0",
      "SetFlag d8 off",
      "SetSecurity 65535",
      "Display \"\"",
      "Display \"|\"",
      "Display \"||Two bars at the start, two at the end||\"",
      "Display \"Box \xB0\xFE\xAE\xAF glyphs\"",
      "OutputAnswer \"Path | bar kept \" 1",  // the bar stays as it is in a label
      "GetChoice YN 20",
      "If 20 = \"Y\"",
      "EndIf",
      // Words neither board reads, a text that runs to the line's end, one
      // colour number (on black) and an EndIf without If.
      "ClearScreen now",
      "Display \"a|\" ; comment",
      "Display \"unclosed",
      "ChangeColor 14",
      "EndIf",
      "; a comment with \"quotes\", a \\ and a ` in it",
      "   ; an indented comment",
      "",
      std::string(255, ';'),
  };
  // There is no PostInfo at the top, so its absence is shown to give no finding either.
  std::string script;
  for (const std::string& line : fine) script += line + "\r\n";
  script += "Quit";  // the last line needs no line end
  EXPECT_EQ(CheckScript(script), std::vector<ScriptFinding>{}) << Dump(CheckScript(script));
}

TEST(ScriptCheck, LinesMayEndWithLfAloneAndTheFileWithCtrlZ) {
  // The ^Z may follow the last line end, stand directly after Quit, or come twice with a line end
  // between.
  for (const char* script : {"PostInfo\nDisplay \"|\"\nQuit\n", "PostInfo\r\nQuit\r\n\x1a", "PostInfo\r\nQuit\x1a",
                             "PostInfo\r\nQuit\r\n\x1a\r\n\x1a"})
    EXPECT_EQ(CheckScript(script), std::vector<ScriptFinding>{}) << Dump(CheckScript(script));
  // Not at the end it is a control byte, and the boards stop reading there.
  EXPECT_EQ(CheckScript("PostInfo\r\n\x1a\r\nQuit\r\n"),
            (std::vector<ScriptFinding>{{2, S::Error,
                                         "control byte ^Z (26) at column 1: a DOS board's file ends there (ra)"},
                                        {2, S::Error, "unknown command \"^Z\" (ra)"}}));
}

struct BrokenScript {
  const char* name;
  const char* script;
  // The full list with complete messages and board tags, in the order the checker returns them; an
  // empty list means that the script is clean.
  std::vector<ScriptFinding> findings;
};
// Serves the same purpose as the one for BrokenLine: failures name the case instead of dumping the
// bytes of the struct.
void PrintTo(const BrokenScript& c, std::ostream* os) { *os << c.name; }

struct ScriptCheckStructureTest : ::testing::TestWithParam<BrokenScript> {};

// Compares whole findings, so a changed word, an extra finding or a different order fails here,
// where the single-line test would accept any wording around its part of the message.
TEST_P(ScriptCheckStructureTest, ListsEachFindingAtItsLine) {
  const BrokenScript& c = GetParam();
  EXPECT_EQ(CheckScript(c.script), c.findings) << Dump(CheckScript(c.script));
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ScriptCheckStructureTest,
    ::testing::Values(
        BrokenScript{"IfWithoutEndIf",
                     "If 20 = \"Y\"\r\nSetSecurity 5\r\nQuit\r\n",
                     {{1, S::Error, "If without EndIf (ra)"}}},
        // Neither board does anything with it.
        BrokenScript{"EndIfWithoutIf", "SetSecurity 5\r\nEndIf\r\nQuit\r\n", {}},
        BrokenScript{"NestedIfsOneUnclosed",
                     "If 1 = \"a\"\r\nIf 2 = \"b\"\r\nEndIf\r\nQuit\r\n",
                     {{1, S::Error, "If without EndIf (ra)"},
                      {2, S::Error,
                       "an If inside an If: ProBoard ends the skip of a false If at the first EndIf (ra)"}}},
        BrokenScript{"NoQuit",
                     "PostInfo\r\nDisplay \"|\"\r\n;\r\n",
                     {{2, S::Error, "the script doesn't end with Quit (ra)"}}},
        BrokenScript{"QuitNotLast",
                     "Quit\r\nDisplay \"|\"\r\n",
                     {{2, S::Error, "the script doesn't end with Quit (ra)"}}},
        BrokenScript{"EmptyFile", "", {{1, S::Error, "the script doesn't end with Quit (ra)"}}},
        BrokenScript{"FindingsInLineOrder",
                     "Displya\r\nIf 1 = \"x\"\r\nAsk 1 0\r\n",
                     {{1, S::Error, "unknown command \"Displya\" (ra)"},
                      {2, S::Error, "If without EndIf (ra)"},
                      {3, S::Error, "answer number 0 is outside every board's answers, which start at 1 (ra)"},
                      {3, S::Error, "the script doesn't end with Quit (ra)"}}}));

// GoogleTest builds a new fixture for each test, so the directory and both streams start fresh.
// The tests name files without a path, so writing and checking rely on the same current directory.
struct CheckScriptsTest : ::testing::Test {
  ScratchDir dir;
  std::ostringstream out, err;

  // Runs the command with callbacks in place of the real output: findings go to out and messages
  // about files or usage to err. The "askwrite: " in the expected texts is added here, not by
  // CheckScripts.
  int Check(const std::vector<std::string>& paths) {
    return CheckScripts(
        paths, BoardSet{Board::RemoteAccess},
        [this](std::string_view path, const ScriptFinding& f) { out << FormatFinding(path, f) << "\n"; },
        [this](const std::string& message) { err << "askwrite: " << message << "\n"; });
  }
  // Binary mode keeps CR LF and control bytes as given on any platform. The stream is a temporary,
  // so the file is flushed and closed when the statement ends, before a check reads it.
  static void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
};

TEST_F(CheckScriptsTest, CleanFilesGiveZeroAndNoOutput) {
  Write("A.Q-A", Golden("worked_example.Q-A"));
  Write("B.Q-A", Golden("empty_ask.Q-A"));
  EXPECT_EQ(Check({"A.Q-A", "B.Q-A"}), 0);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), "");
}

// Both findings are notes, so the exit code stays 0 although there is output. The text starts at
// column 10, after Display, a blank and the quote, which puts the backslash at 12 and the bar at
// 15.
TEST_F(CheckScriptsTest, WarningsAndNotesAreListedButLeaveTheScriptClean) {
  Write("W.Q-A", "Display \"C:\\RA|x\"\r\nQuit\r\n");
  EXPECT_EQ(Check({"W.Q-A"}), 0);
  EXPECT_EQ(out.str(),
            "W.Q-A:1: note: a backslash in the quoted text at column 12: EleBBS drops it (and reads \\\" as a "
            "quote) (elebbs)\n"
            "W.Q-A:1: note: the \"|\" at column 15 ends the line: the text after it shows on the next row\n");
}

// The clean file comes first and adds no line, so the code 1 is owed to the second file alone.
// Answer 11 is in range; only the length is at fault.
TEST_F(CheckScriptsTest, AnErrorInAnyFileGivesOneAndNamesTheFile) {
  Write("GOOD.Q-A", Golden("worked_example.Q-A"));
  Write("BAD.Q-A", "PostInfo\r\nAsk -3 11\r\nQuit\r\n");
  EXPECT_EQ(Check({"GOOD.Q-A", "BAD.Q-A"}), 1);
  EXPECT_EQ(out.str(), "BAD.Q-A:2: error: Ask length -3 is outside 0 to 255 (ra)\n");
  EXPECT_EQ(err.str(), "");
}

TEST_F(CheckScriptsTest, UnreadableFilesGoToErrWithTheReasonAndTheRestIsChecked) {
  // Quit2 gives two findings on one line: it is no known command, and so it doesn't count as the
  // closing Quit either.
  Write("BAD.Q-A", "Quit\r\nQuit2\r\n");
  std::filesystem::create_directory("DIR.Q-A");
  // Opening a FIFO for reading normally waits until some program opens it for writing, so a
  // checker that simply opened the path would hang here instead of failing.
  ASSERT_EQ(::mkfifo("PIPE.Q-A", 0600), 0);
  // The readable file stands last, so its findings prove that the three failures before it didn't
  // end the run.
  EXPECT_EQ(Check({"MISSING.Q-A", "DIR.Q-A", "PIPE.Q-A", "BAD.Q-A"}), 1);
  EXPECT_EQ(err.str(),
            "askwrite: MISSING.Q-A: No such file or directory\n"
            "askwrite: DIR.Q-A: Is a directory\n"
            "askwrite: PIPE.Q-A: a FIFO that no program writes to\n");
  EXPECT_EQ(out.str(),
            "BAD.Q-A:2: error: unknown command \"Quit2\" (ra)\n"
            "BAD.Q-A:2: error: the script doesn't end with Quit (ra)\n");
}

// A file that can't be read counts like an error in a script: a caller that looks only at the exit
// code must not take it for a clean one.
TEST_F(CheckScriptsTest, AnUnreadableFileAloneGivesOne) {
  EXPECT_EQ(Check({"MISSING.Q-A"}), 1);
  EXPECT_EQ(out.str(), "");
}

// An empty list gets a code of its own, 2, so a call without files can't pass as a check that
// found nothing. The message has to name the option.
TEST_F(CheckScriptsTest, NoPathsIsAUsageError) {
  EXPECT_EQ(Check({}), 2);
  EXPECT_EQ(out.str(), "");
  EXPECT_NE(err.str().find("--check"), std::string::npos) << err.str();
}

}  // namespace
