// The command line as a table: every option and every usage error.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"

namespace {

// Feeds argument vectors to ParseCommandLine and checks the command, files, output names, settings
// and message that come back. The rows of two tables, Options for accepted lines and Errors for
// refused ones, run through the one ParseTest body. Separate tests further down take what a
// ParseCase has no field for, such as the report format, the answer switches and the boards. The
// board test hands each parse result on to ApplyBoardVariable, which gets the variable's value as
// an argument, so no environment variable has to be set. The last tests hold the version and help
// texts to their form, and the help also to the parser's own list of option names.
struct ParseCase {
  // Becomes the last part of the test's name through the lambda that closes each table. GoogleTest
  // therefore needs it unique within its table and made of letters, digits and underscores; a
  // duplicate or a blank in it stops the program when the tests are registered.
  const char* name;
  // The arguments without the program's name: an empty vector is a bare start, and the first
  // element is already an option or a file.
  std::vector<std::string> args;
  Command command;
  // This field and the ones below have defaults, so a row can stop after the last value it needs.
  // Rows are filled by position, so ScriptDirectoryLong has to write "" for outputPath before it
  // can give "out" for outputDir. A default is still an expectation: a row of the Options table
  // that leaves files out asserts that there are none.
  std::vector<std::string> files = {};
  std::string outputPath = {};
  std::string outputDir = {};
  std::string error = {};  // for UsageError: the message
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ParseCase. Without it a failing row would be shown as a dump of the struct's bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

// Holds no state; it gives both tables one parameter type and one test body to share.
class ParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, GivesTheCommandItsFilesAndTheError) {
  const ParseCase& c = GetParam();
  const CommandLine line = ParseCommandLine(c.args);
  EXPECT_EQ(line.command, c.command);
  // Compared for accepted lines too: their rows leave error empty, so a parse that succeeds must
  // not leave a message behind.
  EXPECT_EQ(line.error, c.error);
  // After a usage error just the command and the message are fixed. The empty files and paths in
  // the Errors rows are fillers, not claims: AnswersOneFile passes A.SVY but lists no file.
  if (c.command != Command::UsageError) {
    EXPECT_EQ(line.files, c.files);
    EXPECT_EQ(line.outputPath, c.outputPath);
    EXPECT_EQ(line.outputDir, c.outputDir);
  }
}

// Accepted lines. Files may stand before, between or after the options and keep their order. The
// Help rows also fix what is dropped: HelpWinsOverTheCombination passes -o x and two files, yet
// its row expects no files and no output path, and the rule that several files need -d isn't
// applied. VersionAbbreviated and AnswersAbbreviated rely on getopt_long taking an unambiguous
// beginning, so a new long option that starts with "vers" or "ans" would break them.
INSTANTIATE_TEST_SUITE_P(
    Options, ParseTest,
    testing::Values(
        ParseCase{"NoArguments", {}, Command::Interactive},
        ParseCase{"OneSvyLoads", {"SURVEY.SVY"}, Command::Interactive, {"SURVEY.SVY"}},
        ParseCase{"DashDashEndsOptions", {"--", "--help"}, Command::Interactive, {"--help"}},
        ParseCase{"DashIsStandardInputForScript", {"--script", "-", "-o", "-"}, Command::Script, {"-"}, "-"},
        ParseCase{"DashIsStandardInputForCheck", {"--check", "A.Q-A", "-"}, Command::Check, {"A.Q-A", "-"}},
        ParseCase{"DashDashBeforeADashedName", {"--check", "--", "-x.Q-A"}, Command::Check, {"-x.Q-A"}},
        ParseCase{"HelpLong", {"--help"}, Command::Help}, ParseCase{"HelpShort", {"-h"}, Command::Help},
        ParseCase{"HelpWinsOverTheOperands", {"--script", "--help"}, Command::Help},
        ParseCase{"HelpWinsOverTheCombination", {"--script", "-o", "x", "--help", "A.SVY", "B.SVY"}, Command::Help},
        ParseCase{"VersionLong", {"--version"}, Command::Version}, ParseCase{"VersionShort", {"-V"}, Command::Version},
        ParseCase{"VersionAbbreviated", {"--vers"}, Command::Version},
        ParseCase{"ScriptToStandardOutput", {"--script", "A.SVY"}, Command::Script, {"A.SVY"}},
        ParseCase{"ScriptOperandFirst", {"A.SVY", "--script"}, Command::Script, {"A.SVY"}},
        ParseCase{"ScriptOutputShort", {"--script", "-o", "out.Q-A", "A.SVY"}, Command::Script, {"A.SVY"}, "out.Q-A"},
        ParseCase{"ScriptOutputJoined", {"--script", "-oout.Q-A", "A.SVY"}, Command::Script, {"A.SVY"}, "out.Q-A"},
        ParseCase{"ScriptOutputLong", {"--script", "--output=out.Q-A", "A.SVY"}, Command::Script, {"A.SVY"}, "out.Q-A"},
        ParseCase{"ScriptOutputLongSeparate",
                  {"--script", "--output", "out.Q-A", "A.SVY"},
                  Command::Script,
                  {"A.SVY"},
                  "out.Q-A"},
        ParseCase{"ScriptOutputLastWins", {"--script", "-o", "a", "-o", "b", "A.SVY"}, Command::Script, {"A.SVY"}, "b"},
        ParseCase{"ScriptDirectoryShort",
                  {"--script", "-d", "out", "A.SVY", "B.SVY"},
                  Command::Script,
                  {"A.SVY", "B.SVY"},
                  "",
                  "out"},
        ParseCase{
            "ScriptDirectoryLong", {"--script", "--directory=out", "A.SVY"}, Command::Script, {"A.SVY"}, "", "out"},
        ParseCase{"ScriptTwiceIsOnce", {"--script", "--script", "A.SVY"}, Command::Script, {"A.SVY"}},
        ParseCase{"Answers", {"--answers", "A.SVY", "A.ASW"}, Command::Answers, {"A.SVY", "A.ASW"}},
        ParseCase{"AnswersFromSeveralFiles",
                  {"--answers", "A.SVY", "A.ASW", "-", "B.ASW"},
                  Command::Answers,
                  {"A.SVY", "A.ASW", "-", "B.ASW"}},
        ParseCase{"AnswersAbbreviated", {"--ans", "A.SVY", "A.ASW"}, Command::Answers, {"A.SVY", "A.ASW"}},
        ParseCase{"Check", {"--check", "A.Q-A", "B.Q-A"}, Command::Check, {"A.Q-A", "B.Q-A"}},
        ParseCase{"CheckForBoards", {"--check", "--board=ra,proboard", "A.Q-A"}, Command::Check, {"A.Q-A"}},
        ParseCase{"Import", {"--import", "A.Q-A", "-d", "out"}, Command::Import, {"A.Q-A"}, "", "out"},
        ParseCase{"OpenScript", {"A.Q-A"}, Command::Interactive, {"A.Q-A"}}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// Refused lines, with the message compared in full, so a change of wording in the parser has to be
// made here as well. Several rows fix which complaint comes first: an unknown option or a missing
// argument beats --help even when --help stands before it, and -Vx reports -x although -V is good.
// A wrong board isn't repaired by a later good one ("amiga", then "ra"), whereas a repeated -o
// takes the last value. The board messages depend on the mode, which may come after --board: "or
// all" is offered with --check.
INSTANTIATE_TEST_SUITE_P(
    Errors, ParseTest,
    testing::Values(
        ParseCase{"UnknownLong", {"--bogus"}, Command::UsageError, {}, "", "", "unknown option '--bogus'"},
        ParseCase{"UnknownLongWithValue", {"--bogus=1"}, Command::UsageError, {}, "", "", "unknown option '--bogus'"},
        ParseCase{"UnknownShort", {"-x"}, Command::UsageError, {}, "", "", "unknown option '-x'"},
        ParseCase{"VersionBeforeAnUnknownInACluster", {"-Vx"}, Command::UsageError, {}, "", "", "unknown option '-x'"},
        ParseCase{
            "HelpBeforeAnUnknown", {"--help", "--bogus"}, Command::UsageError, {}, "", "", "unknown option '--bogus'"},
        ParseCase{"HelpBeforeAMissingArgument",
                  {"--help", "-o"},
                  Command::UsageError,
                  {},
                  "",
                  "",
                  "option '-o' needs an argument"},
        ParseCase{"DashCantBeLoadedByTheScreen",
                  {"-"},
                  Command::UsageError,
                  {},
                  "",
                  "",
                  "the full-screen program reads its keys from standard input and can't load - from it"},
        ParseCase{"RawCellsWithoutAnswers",
                  {"--script", "--raw-cells", "A.SVY"},
                  Command::UsageError,
                  {},
                  "",
                  "",
                  "--raw-cells and --iso-dates go with --answers"},
        ParseCase{"IsoDatesWithoutAnswers",
                  {"--iso-dates", "A.SVY"},
                  Command::UsageError,
                  {},
                  "",
                  "",
                  "--raw-cells and --iso-dates go with --answers"},
        ParseCase{"UnknownShortAfterAGoodOne", {"-xh"}, Command::UsageError, {}, "", "", "unknown option '-x'"},
        ParseCase{"UnknownBeforeHelp", {"-x", "--help"}, Command::UsageError, {}, "", "", "unknown option '-x'"},
        ParseCase{"OutputWithoutArgumentShort",
                  {"--script", "A.SVY", "-o"},
                  Command::UsageError,
                  {},
                  "",
                  "",
                  "option '-o' needs an argument"},
        ParseCase{"OutputWithoutArgumentLong",
                  {"--script", "A.SVY", "--output"},
                  Command::UsageError,
                  {},
                  "",
                  "",
                  "option '--output' needs an argument"},
        ParseCase{"DirectoryWithoutArgument",
                  {"--script", "A.SVY", "-d"},
                  Command::UsageError,
                  {},
                  "",
                  "",
                  "option '-d' needs an argument"},
        ParseCase{"OutputEmpty",
                  {"--script", "-o", "", "A.SVY"},
                  Command::UsageError,
                  {},
                  "",
                  "",
                  "-o needs a name, not an empty text"},
        ParseCase{"DirectoryEmpty",
                  {"--script", "--directory=", "A.SVY"},
                  Command::UsageError,
                  {},
                  "",
                  "",
                  "-d needs a name, not an empty text"},
        ParseCase{"ScriptWithValue",
                  {"--script=A.SVY"},
                  Command::UsageError,
                  {},
                  "",
                  "",
                  "option '--script' takes no argument"},
        ParseCase{
            "HelpWithValue", {"--help=all"}, Command::UsageError, {}, "", "", "option '--help' takes no argument"},
        // A file whose name starts with "-" is a cluster of short options;
        // the message names the one that is unknown, not the option before it.
        ParseCase{"FileNamedLikeAnOption",
                  {"--check", "-weird.Q-A"},
                  Command::UsageError,
                  {},
                  "",
                  "",
                  "unknown option '-w' in '-weird.Q-A' (a file of that name goes after --, or as ./-weird.Q-A)"},
        ParseCase{"FileNamedLikeAnOptionAfterAValue",
                  {"--check=x", "-weird.Q-A"},
                  Command::UsageError,
                  {},
                  "",
                  "",
                  "option '--check' takes no argument"},
        ParseCase{"UnknownInsideAClusterAfterALongOption",
                  {"--script", "-Vxh"},
                  Command::UsageError,
                  {},
                  "",
                  "",
                  "unknown option '-x'"},
        ParseCase{"ScriptWithoutFile", {"--script"}, Command::UsageError, {}, "", "", "--script needs a .SVY file"},
        ParseCase{"ScriptSeveralWithoutDirectory",
                  {"--script", "A.SVY", "B.SVY"},
                  Command::UsageError,
                  {},
                  "",
                  "",
                  "--script with several .SVY files needs -d DIR"},
        ParseCase{"ScriptSeveralWithOutput",
                  {"--script", "-o", "x", "A.SVY", "B.SVY"},
                  Command::UsageError,
                  {},
                  "",
                  "",
                  "--script with several .SVY files needs -d DIR"},
        ParseCase{"ScriptOutputAndDirectory",
                  {"--script", "-o", "x", "-d", "y", "A.SVY"},
                  Command::UsageError,
                  {},
                  "",
                  "",
                  "-o and -d can't be used together"},
        ParseCase{"OutputWithoutScript",
                  {"-o", "x", "A.SVY"},
                  Command::UsageError,
                  {},
                  "",
                  "",
                  "-o goes with --script, --import and --report, -d with --script and --import"},
        ParseCase{"DirectoryWithAnswers",
                  {"--answers", "-d", "x", "A.SVY", "A.ASW"},
                  Command::UsageError,
                  {},
                  "",
                  "",
                  "-o goes with --script, --import and --report, -d with --script and --import"},
        ParseCase{"OutputWithCheck",
                  {"--check", "-o", "x", "A.Q-A"},
                  Command::UsageError,
                  {},
                  "",
                  "",
                  "-o goes with --script, --import and --report, -d with --script and --import"},
        ParseCase{"AnswersOneFile",
                  {"--answers", "A.SVY"},
                  Command::UsageError,
                  {},
                  "",
                  "",
                  "--answers needs FILE.SVY and an answer file"},
        ParseCase{"CheckWithoutFile", {"--check"}, Command::UsageError, {}, "", "", "--check needs a .Q-A file"},
        ParseCase{"UnknownBoard",
                  {"--check", "--board", "ra,wildcat", "A.Q-A"},
                  Command::UsageError,
                  {},
                  "",
                  "",
                  "unknown board 'wildcat' (ra, elebbs, proboard or all)"},
        ParseCase{"UnknownBoardWithoutCheck",
                  {"--board", "amiga", "--script", "X.SVY"},
                  Command::UsageError,
                  {},
                  "",
                  "",
                  "unknown board 'amiga' (ra, elebbs or proboard)"},
        ParseCase{"EmptyBoardWithoutCheck",
                  {"--board=", "X.SVY"},
                  Command::UsageError,
                  {},
                  "",
                  "",
                  "--board needs a board name (ra, elebbs or proboard)"},
        ParseCase{"FirstUnknownBoardNamed",
                  {"--board", "amiga", "--board", "ra", "--import", "X.Q-A"},
                  Command::UsageError,
                  {},
                  "",
                  "",
                  "unknown board 'amiga' (ra, elebbs or proboard)"},
        ParseCase{"BoardListWithoutCheck",
                  {"--board", "ra,elebbs", "A.SVY"},
                  Command::UsageError,
                  {},
                  "",
                  "",
                  "--board names one board here (ra, elebbs or proboard); a list goes with --check"},
        ParseCase{"AllWithoutCheck",
                  {"--script", "--board=all", "A.SVY"},
                  Command::UsageError,
                  {},
                  "",
                  "",
                  "--board names one board here (ra, elebbs or proboard); a list goes with --check"},
        ParseCase{"ImportTwoFiles",
                  {"--import", "A.Q-A", "B.Q-A"},
                  Command::UsageError,
                  {},
                  "",
                  "",
                  "--import needs one .Q-A file"},
        ParseCase{"TwoModes",
                  {"--script", "--answers", "A.SVY", "A.ASW"},
                  Command::UsageError,
                  {},
                  "",
                  "",
                  "--script, --answers, --check, --import and --report can't be used together"},
        ParseCase{"TwoFilesToLoad",
                  {"A.SVY", "B.SVY"},
                  Command::UsageError,
                  {},
                  "",
                  "",
                  "the program loads one .SVY file; use --script -d DIR for several"}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// getopt_long keeps its place in globals; a second parse must start over.
TEST(ParseCommandLineTest, ASecondParseStartsAfresh) {
  // Starts from a parse that fails at its last argument, where -o finds no value, so the scan is
  // left in a state that the next call must clear.
  EXPECT_EQ(ParseCommandLine({"--script", "-o"}).command, Command::UsageError);
  // If the scan went on from where the two-argument line ended, --answers would be passed over and
  // the checks on the command and the files would fail.
  const CommandLine line = ParseCommandLine({"--answers", "A.SVY", "A.ASW"});
  EXPECT_EQ(line.command, Command::Answers);
  // The parentheses around the vector are needed: the preprocessor splits macro arguments at
  // commas inside braces, but not at those inside parentheses.
  EXPECT_EQ(line.files, (std::vector<std::string>{"A.SVY", "A.ASW"}));
}

// --report takes the .SVY and answer files, -o for its file and --format
// for its form; the rest is a usage error.
TEST(ParseCommandLineTest, ReportTakesOutputAndFormat) {
  // The bare "-" must come through as an operand in its place among the files, not as an option.
  const CommandLine line = ParseCommandLine({"--report", "--format=json", "-o", "r.json", "A.SVY", "A.ASW", "-"});
  EXPECT_EQ(line.command, Command::Report);
  // The parser keeps the format as the text that was typed, after checking it against the names it
  // accepts; "pdf" is refused below.
  EXPECT_EQ(line.format, "json");
  EXPECT_EQ(line.outputPath, "r.json");
  EXPECT_EQ(line.files, (std::vector<std::string>{"A.SVY", "A.ASW", "-"}));
  // Each pair is an argument vector and its full message. The same slip can read differently by
  // mode: -d with --report is told to use -o FILE, while -d with --answers in the Errors table
  // gets the general text about -o and -d.
  const std::vector<std::pair<std::vector<std::string>, std::string>> errors = {
      {{"--report", "A.SVY"}, "--report needs FILE.SVY and an answer file"},
      {{"--report", "--format=pdf", "A.SVY", "A.ASW"}, "--format is text, html or json, not 'pdf'"},
      {{"--report", "-d", "x", "A.SVY", "A.ASW"}, "-d goes with --script and --import; --report takes -o FILE"},
      {{"--answers", "--format=json", "A.SVY", "A.ASW"}, "--format goes with --report"},
      {{"--report", "--answers", "A.SVY", "A.ASW"},
       "--script, --answers, --check, --import and --report can't be used together"},
  };
  for (const auto& [args, error] : errors) {
    const CommandLine bad = ParseCommandLine(args);
    // Labels a failure with the second argument, so each row needs at least two.
    EXPECT_EQ(bad.command, Command::UsageError) << args[1];
    EXPECT_EQ(bad.error, error);
  }
}

// Both switches are off unless given, and neither takes a value or uses up a file name.
TEST(ParseCommandLineTest, RawCellsAndIsoDatesGoWithAnswers) {
  const CommandLine plain = ParseCommandLine({"--answers", "A.SVY", "A.ASW"});
  EXPECT_FALSE(plain.rawCells);
  EXPECT_FALSE(plain.isoDates);
  // --raw-cells comes before --answers, so whether the switch is allowed can't be decided until
  // the whole line is read. --iso-dates stands between the two files and must not break up their
  // list.
  const CommandLine both = ParseCommandLine({"--raw-cells", "--answers", "A.SVY", "--iso-dates", "A.ASW"});
  EXPECT_EQ(both.command, Command::Answers);
  EXPECT_TRUE(both.rawCells);
  EXPECT_TRUE(both.isoDates);
  EXPECT_EQ(both.files, (std::vector<std::string>{"A.SVY", "A.ASW"}));
}

// --board chooses the run's board for every mode; ASKWRITE_BOARD is the
// default, the option wins over it, and RemoteAccess is left when neither.
TEST(ParseCommandLineTest, TheBoardComesFromTheOptionThenTheVariable) {
  struct Case {
    std::vector<std::string> args;
    // The value of ASKWRITE_BOARD: null stands for unset, "" for set but empty. The first two rows
    // show that both leave RemoteAccess.
    const char* variable;
    Board board;
    // The set of boards to check against, compared for --check rows alone; in the other rows its
    // value has no effect.
    BoardSet checked;
  };
  // In the last row the option names elebbs,proboard and the variable says ra. The option wins:
  // board becomes EleBBS, the first one named, and boards holds both. In the row above it there is
  // no option, so the variable's proboard sets the single board and also narrows the checked set
  // to ProBoard.
  const std::vector<Case> cases = {
      {{"A.SVY"}, nullptr, Board::RemoteAccess, {Board::RemoteAccess}},
      {{"A.SVY"}, "", Board::RemoteAccess, {Board::RemoteAccess}},
      {{"--board", "proboard", "A.SVY"}, nullptr, Board::ProBoard, {Board::RemoteAccess}},
      {{"--script", "A.SVY"}, "elebbs", Board::EleBBS, {Board::EleBBS}},
      {{"--script", "--board=ra", "A.SVY"}, "elebbs", Board::RemoteAccess, {Board::RemoteAccess}},
      {{"--import", "--board=elebbs", "A.Q-A"}, nullptr, Board::EleBBS, {Board::EleBBS}},
      {{"--check", "A.Q-A"}, "proboard", Board::ProBoard, {Board::ProBoard}},
      {{"--check", "--board=elebbs,proboard", "A.Q-A"}, "ra", Board::EleBBS, {Board::EleBBS, Board::ProBoard}},
  };
  for (const Case& c : cases) {
    // The parse result has to carry whether --board was given, not just which board came out. With
    // "--board=ra" and the variable at "elebbs" the answer is RemoteAccess, but without the option
    // the same variable gives EleBBS.
    const CommandLine line = ApplyBoardVariable(ParseCommandLine(c.args), c.variable);
    // Names the row in each failure below. A null variable can't be appended to a string, hence
    // the "(unset)".
    SCOPED_TRACE(c.args.front() + " " + (c.variable ? c.variable : "(unset)"));
    // Ends the test here and prints the parser's message, since the boards of a refused line would
    // say nothing useful.
    ASSERT_NE(line.command, Command::UsageError) << line.error;
    EXPECT_EQ(line.board, c.board);
    if (line.command == Command::Check) {
      EXPECT_EQ(line.boards, c.checked);
    }
  }
  // The variable takes exactly one board name in lower case. A list and "all" are refused here
  // although --check accepts them from the option, and "RA" fails because case counts.
  for (const char* bad : {"wildcat", "ra,elebbs", "all", "RA"}) {
    // The line itself parses well, so the error can come from the second step alone, which turns a
    // good result into a usage error.
    const CommandLine line = ApplyBoardVariable(ParseCommandLine({"A.SVY"}), bad);
    EXPECT_EQ(line.command, Command::UsageError) << bad;
    EXPECT_EQ(line.error, "ASKWRITE_BOARD=" + std::string(bad) + " names no board (ra, elebbs or proboard)");
  }
  // A wrong value in the variable must not keep the user from reading the help.
  EXPECT_EQ(ApplyBoardVariable(ParseCommandLine({"--help"}), "wildcat").command, Command::Help);
}

// The last number is left open: 2.0.7 would pass, 2.1.0 would not.
TEST(ParseCommandLineTest, VersionIsTheProgramsNameAndATwoPointZeroRelease) {
  const std::string version = VersionText();
  EXPECT_TRUE(version.starts_with("askwrite 2.0.")) << version;
  EXPECT_TRUE(version.ends_with("\n"));
  // The first newline is also the last character, so the text is a single line. On an empty text
  // both sides would wrap to the same value, so this check depends on the two above it to rule
  // that out.
  EXPECT_EQ(version.find('\n'), version.size() - 1);
}

}  // namespace

namespace {

// The parser's table is the one list of options: --help shows each (and
// the completion's test holds the completion to --help).
TEST(UsageTextTest, ListsEveryOptionOfTheParser) {
  const std::string usage = UsageText();
  // The names come without their dashes, so a new option in the parser is looked for here without
  // any change to this test.
  for (const std::string& name : LongOptionNames()) {
    // The character after the name has to be a blank, an equals sign or a line end. A plain search
    // for "--form" would be satisfied by "--format", and an option missing from the help could go
    // unnoticed.
    const bool listed = usage.find("--" + name + " ") != std::string::npos ||
                        usage.find("--" + name + "=") != std::string::npos ||
                        usage.find("--" + name + "\n") != std::string::npos;
    EXPECT_TRUE(listed) << "--" << name;
  }
}

// --help is read in an 80-column terminal: no line wraps there.
TEST(UsageTextTest, EveryLineFitsAnEightyColumnTerminal) {
  const std::string usage = UsageText();
  std::size_t start = 0;
  // The step sets start just past the old newline before it searches again, and that order matters
  // because the search begins at start. For "ab\ncd\n" the pairs are 0 and 2, then 3 and 5, and
  // the next search finds nothing. A line is measured when its newline is found, so the text has
  // to end with one for its last line to count.
  for (std::size_t end = usage.find('\n'); end != std::string::npos; start = end + 1, end = usage.find('\n', start))
    EXPECT_LE(end - start, 79u) << usage.substr(start, end - start);
}

}  // namespace
