/*
 * Turns argv into one CommandLine in two passes: a getopt_long loop collects options and operands,
 * then Validate checks them against the command they add up to. A malformed option ends the loop
 * at once, while a bad board name or combination waits until the command is known. Errors travel
 * as a CommandLine whose command is UsageError, so callers look at command before the other
 * fields. getopt_long keeps its state in globals (optind, optopt, optarg), so two parses must not
 * overlap. ApplyBoardVariable is a later step on a parsed line.
 */
#include "app/command_line.h"

#include <getopt.h>

#include <cstring>
#include <optional>

#include "text/visible_text.h"

#ifndef ASKWRITE_VERSION
#error "ASKWRITE_VERSION comes from the project's version in CMakeLists.txt"
#endif

namespace {

// Values of the options without a short form: outside the range of chars.
enum : int { kScript = 256, kAnswers, kCheck, kRawCells, kIsoDates, kImport, kBoard, kReport, kFormat };

// A null flag pointer makes getopt_long return the last column, so "--output" and "-o" arrive as
// the same 'o' and share one case. The row of nulls ends the table for getopt_long; loops over the
// table have to skip it.
constexpr option kLongOptions[] = {
    {"script", no_argument, nullptr, kScript},       {"answers", no_argument, nullptr, kAnswers},
    {"check", no_argument, nullptr, kCheck},         {"raw-cells", no_argument, nullptr, kRawCells},
    {"iso-dates", no_argument, nullptr, kIsoDates},  {"import", no_argument, nullptr, kImport},
    {"board", required_argument, nullptr, kBoard},   {"report", no_argument, nullptr, kReport},
    {"format", required_argument, nullptr, kFormat}, {"output", required_argument, nullptr, 'o'},
    {"directory", required_argument, nullptr, 'd'},  {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},          {nullptr, 0, nullptr, 0},
};
// The leading ':' makes a missing argument come back as ':' instead of '?'.
constexpr const char* kShortOptions = ":o:d:hV";

// Used for values from 256 up, each of which stands in one row. The full name comes from the
// table, so an abbreviated "--scr=x" is reported as '--script'.
const char* OptionName(int value) {
  for (const option& o : kLongOptions)
    if (o.name != nullptr && o.val == value) return o.name;
  return "";
}

// Starts from a fresh CommandLine, so nothing parsed so far, neither files nor paths, survives
// into a usage error.
CommandLine Refused(std::string message) {
  CommandLine line;
  line.command = Command::UsageError;
  line.error = std::move(message);
  return line;
}

// The option's text up to any "=", as typed.
std::string TypedOption(const char* arg) {
  // "--output=x" gives "--output"; text without "=" is returned whole.
  const char* equals = std::strchr(arg, '=');
  return equals == nullptr ? std::string(arg) : std::string(arg, equals);
}

// First in the order of kBoards, not in the order the user typed; an empty set gives nullopt.
std::optional<Board> FirstBoard(BoardSet boards) {
  for (Board b : kBoards)
    if (boards.Has(b)) return b;
  return std::nullopt;
}

// The board of a set that holds exactly one.
std::optional<Board> OneBoard(BoardSet boards) {
  const std::optional<Board> first = FirstBoard(boards);
  // A set of two boards has a first one too, but differs from the set holding just that one, so it
  // falls through to nullopt.
  if (first && boards == BoardSet{*first}) return first;
  return std::nullopt;
}

// badBoards: the first --board value that names no board, if any.
CommandLine Validate(CommandLine line, int modes, const std::optional<std::string>& badBoards) {
  // Read again now that the command is known: the error names what it takes.
  if (badBoards) return Refused(ParseBoardList(*badBoards, line.command != Command::Check).error().text);
  // A mode given twice in a row counts once, so "--script --script" passes, while "--script
  // --answers" gives 2 and stops here.
  if (modes > 1) return Refused("--script, --answers, --check, --import and --report can't be used together");
  const bool output = !line.outputPath.empty() || !line.outputDir.empty();
  // Outside --check the list has to come down to one board, which then goes into line.board;
  // "--script --board=all" is refused.
  if (line.boardGiven && line.command != Command::Check) {
    const std::optional<Board> one = OneBoard(line.boards);
    if (!one) return Refused("--board names one board here (ra, elebbs or proboard); a list goes with --check");
    line.board = *one;
  }
  // The dereference relies on a parsed list holding at least one board; a list that failed to
  // parse has already returned above.
  if (line.boardGiven && line.command == Command::Check) line.board = *FirstBoard(line.boards);
  if ((line.rawCells || line.isoDates) && line.command != Command::Answers)
    return Refused("--raw-cells and --iso-dates go with --answers");
  // An empty format can only mean the option was not given, because the parse loop accepts just
  // the three names.
  if (!line.format.empty() && line.command != Command::Report) return Refused("--format goes with --report");
  switch (line.command) {
    case Command::Interactive:
      if (output) return Refused("-o goes with --script, --import and --report, -d with --script and --import");
      if (line.files.size() > 1) return Refused("the program loads one .SVY file; use --script -d DIR for several");
      if (!line.files.empty() && line.files.front() == "-")
        return Refused("the full-screen program reads its keys from standard input and can't load - from it");
      break;
    case Command::Script:
      if (line.files.empty()) return Refused("--script needs a .SVY file");
      if (!line.outputPath.empty() && !line.outputDir.empty()) return Refused("-o and -d can't be used together");
      // One -o path can't take several scripts, so more than one input needs a directory, where
      // each script gets its own name.
      if (line.files.size() > 1 && line.outputDir.empty())
        return Refused("--script with several .SVY files needs -d DIR");
      break;
    case Command::Answers:
      if (output) return Refused("-o goes with --script, --import and --report, -d with --script and --import");
      // The first operand is the .SVY and the rest are answer files, so two is the least that
      // leaves something to read.
      if (line.files.size() < 2) return Refused("--answers needs FILE.SVY and an answer file");
      break;
    case Command::Report:
      if (!line.outputDir.empty()) return Refused("-d goes with --script and --import; --report takes -o FILE");
      if (line.files.size() < 2) return Refused("--report needs FILE.SVY and an answer file");
      break;
    case Command::Check:
      if (output) return Refused("-o goes with --script, --import and --report, -d with --script and --import");
      if (line.files.empty()) return Refused("--check needs a .Q-A file");
      break;
    case Command::Import:
      if (line.files.size() != 1) return Refused("--import needs one .Q-A file");
      if (!line.outputPath.empty() && !line.outputDir.empty()) return Refused("-o and -d can't be used together");
      break;
    default:
      break;
  }
  return line;
}

// The usage error getopt_long reported as c: ':' for a missing argument,
// '?' for an unknown option or an argument to one that takes none.
CommandLine OptionError(int c, char* const argv[]) {
  // For a missing argument or a long option, optind already points past the offending element, so
  // it is the one before. For an unknown short option that holds only at the end of its cluster.
  const char* typed = argv[optind - 1];
  if (c == ':') {
    // optopt alone can't tell the two spellings apart: both "--output" and "-o" without a value
    // give 'o'. The typed text decides, so the message repeats the form the user wrote.
    if (optopt >= 256 || std::strncmp(typed, "--", 2) == 0)
      return Refused("option '" + TypedOption(typed) + "' needs an argument");
    return Refused(std::string("option '-") + static_cast<char>(optopt) + "' needs an argument");
  }
  // A long option given a value it doesn't take: getopt_long reports its
  // value (a char for those with a short form) and has moved past it.
  if (optopt >= 256) return Refused(std::string("option '--") + OptionName(optopt) + "' takes no argument");
  // Covers long options that share a letter with a short form: "--help=x" comes back with optopt
  // 'h', which is below 256 and would otherwise be reported as an unknown '-h'.
  if (optopt != 0 && std::strncmp(typed, "--", 2) == 0 && std::strchr(typed, '=') != nullptr)
    return Refused("option '" + TypedOption(typed) + "' takes no argument");
  // getopt_long leaves optopt at 0 when a long name matches no row, so only the typed text can
  // name it: "--foo=1" is reported as '--foo'.
  if (optopt == 0) return Refused("unknown option '" + TypedOption(typed) + "'");
  // An unknown short option: getopt_long is past its cluster when it was
  // the cluster's last letter, else still in it.
  const std::string unknown = std::string("unknown option '-") + static_cast<char>(optopt) + "'";
  // With "-survey.svy" as the first argument, 's' is unknown and optind still points at that
  // element, so typed is the program's name and the second candidate matches. The dot in it then
  // adds the hint about file names. argv[optind] may be the closing null, hence the null test.
  const char* cluster = nullptr;
  const char* const candidates[] = {typed, argv[optind]};
  for (const char* candidate : candidates)
    if (candidate != nullptr && candidate[0] == '-' && candidate[1] != '-' && candidate[1] != '\0' &&
        std::strchr(candidate + 1, optopt) != nullptr) {
      cluster = candidate;
      break;
    }
  // A cluster that reads as a file name was most likely meant as one.
  if (cluster != nullptr && std::strchr(cluster, '.') != nullptr) {
    const std::string shown = VisibleControls(cluster);
    return Refused(unknown + " in '" + shown + "' (a file of that name goes after --, or as ./" + shown + ")");
  }
  return Refused(unknown);
}

}  // namespace

// Errors returned from inside the loop win over --help wherever it stands, so "--help --bogus" is
// a usage error. A bad --board value is only remembered, so "--help --board=bogus" still shows the
// help.
CommandLine ParseCommandLine(int argc, char* const argv[]) {
  CommandLine line;
  int modes = 0;
  std::optional<std::string> badBoards;
  Command asked = Command::Interactive;  // --help or --version, the first one given
  // 0 makes glibc start over, so the parser can run more than once.
  optind = 0;
  // Keeps getopt_long from printing its own messages; OptionError words them instead.
  opterr = 0;
  for (;;) {
    const int c = getopt_long(argc, argv, kShortOptions, kLongOptions, nullptr);
    if (c == -1) break;
    switch (c) {
      case 'h':
      case 'V':
        if (asked == Command::Interactive) asked = c == 'h' ? Command::Help : Command::Version;
        break;
      case kRawCells:
        line.rawCells = true;
        break;
      case kIsoDates:
        line.isoDates = true;
        break;
      // A repeated --board replaces the earlier set instead of adding to it, so the last list that
      // parses stands. One bad value still fails the run in Validate, and the first bad one is the
      // one reported.
      case kBoard: {
        const Result<BoardSet> boards = ParseBoardList(optarg);
        if (!boards && !badBoards) badBoards = optarg;
        if (boards) line.boards = *boards;
        line.boardGiven = true;
        break;
      }
      case kFormat:
        if (std::strcmp(optarg, "text") != 0 && std::strcmp(optarg, "html") != 0 && std::strcmp(optarg, "json") != 0)
          return Refused("--format is text, html or json, not '" + std::string(optarg) + "'");
        line.format = optarg;
        break;
      case kScript:
      case kAnswers:
      case kCheck:
      case kImport:
      case kReport: {
        const Command mode = c == kScript    ? Command::Script
                             : c == kAnswers ? Command::Answers
                             : c == kCheck   ? Command::Check
                             : c == kReport  ? Command::Report
                                             : Command::Import;
        // command starts as Interactive, so the first mode option always raises the count to 1.
        // Only a change of mode raises it again.
        if (line.command != mode) ++modes;
        line.command = mode;
        break;
      }
      case 'o':
      case 'd':
        // An empty path or directory means "not given" everywhere else, so `-o ""` would silently
        // write to standard output if it were let through.
        if (*optarg == '\0') return Refused(std::string(c == 'o' ? "-o" : "-d") + " needs a name, not an empty text");
        (c == 'o' ? line.outputPath : line.outputDir) = optarg;
        break;
      default:  // ':' or '?'
        return OptionError(c, argv);
    }
  }
  // Returning before Validate is what lets --help and --version ignore operands and option
  // combinations.
  if (asked != Command::Interactive) {
    CommandLine help;
    help.command = asked;
    return help;
  }
  // By default getopt_long has moved the operands behind the options by now: "a.svy -o x b.svy"
  // has become "-o x a.svy b.svy", and files gets a.svy and b.svy in their typed order.
  for (int i = optind; i < argc; ++i) line.files.emplace_back(argv[i]);
  return Validate(std::move(line), modes, badBoards);
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  // getopt_long reorders the array it is given, so it gets copies.
  std::vector<std::string> copies;
  copies.reserve(args.size() + 1);
  // Stands in for argv[0], which getopt_long skips.
  copies.emplace_back("askwrite");
  copies.insert(copies.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers reach into copies, so copies must not grow or change from here until the parse
  // returns. The result holds strings of its own and doesn't depend on them.
  for (std::string& s : copies) argv.push_back(s.data());
  // Closes the array as main's argv is closed, since OptionError may read argv[argc]. The count
  // passed on leaves it out.
  argv.push_back(nullptr);
  return ParseCommandLine(static_cast<int>(copies.size()), argv.data());
}

CommandLine ApplyBoardVariable(CommandLine line, const char* value) {
  if (line.boardGiven || value == nullptr || *value == '\0') return line;
  // Help, version and an earlier usage error pass through unchanged, so a bad variable can't hide
  // them.
  switch (line.command) {
    case Command::Help:
    case Command::Version:
    case Command::UsageError:
      return line;
    default:
      break;
  }
  const Result<BoardSet> boards = ParseBoardList(value);
  // The variable has to name exactly one board even with --check, where the option would accept a
  // list.
  const std::optional<Board> one = boards ? OneBoard(*boards) : std::nullopt;
  if (!one) return Refused("ASKWRITE_BOARD=" + std::string(value) + " names no board (ra, elebbs or proboard)");
  line.board = *one;
  // Set along with board so that --check, which goes by boards, follows the variable too.
  // boardGiven stays false, as no option was given.
  line.boards = BoardSet{*one};
  return line;
}

// Written out by hand, not built from kLongOptions: an option added to the table needs its lines
// here as well, and the exit status 2 named at the end has to agree with kUsageExit.
std::string UsageText() {
  return "Usage: askwrite [--board NAME] [FILE.SVY | FILE.Q-A]\n"
         "       askwrite --script [--board NAME] FILE.SVY [-o FILE.Q-A]\n"
         "       askwrite --script [--board NAME] -d DIR FILE.SVY...\n"
         "       askwrite --answers [--raw-cells] [--iso-dates] FILE.SVY ANSWERFILE...\n"
         "       askwrite --check [--board NAME[,NAME...]] FILE.Q-A...\n"
         "       askwrite --import [--board NAME] FILE.Q-A [-o FILE.SVY | -d DIR]\n"
         "       askwrite --report [--format F] [-o FILE] FILE.SVY ANSWERFILE...\n"
         "Design questionnaires for RemoteAccess and QuickBBS boards.\n"
         "\n"
         "  (no option)          the full-screen program, with FILE.SVY loaded when\n"
         "                       given, or the questionnaire a FILE.Q-A script holds\n"
         "      --script         write the .Q-A script that Save would write, to standard\n"
         "                       output, with the switches of ./ASKWRITE.CFG\n"
         "  -o, --output=FILE    with --script: write the script to FILE instead (-:\n"
         "                       standard output); with --import: the definition\n"
         "                       file; with --report: the report\n"
         "  -d, --directory=DIR  with --script: write NAME.Q-A into DIR for each .SVY;\n"
         "                       with --import: write NAME.SVY into DIR\n"
         "      --answers        print the answer files' entries as CSV, a row per caller\n"
         "      --raw-cells      with --answers: write cells as typed, also those that a\n"
         "                       spreadsheet would run as formulas (=, +, -, @)\n"
         "      --iso-dates      with --answers: dates as YYYY-MM-DD, times as HH:MM\n"
         "      --report         tally the answer files: per question what callers\n"
         "                       answered, with bars, and callers over time; a text\n"
         "                       report to standard output, or with -o a page (.html)\n"
         "                       or JSON (.json)\n"
         "      --format=F       with --report: text, html or json, whatever -o's name\n"
         "                       says\n"
         "      --check          list each line of the scripts that a board would read\n"
         "                       otherwise than its writer meant (exit 1 on an error)\n"
         "      --board=NAME     the board the scripts are for: ra (the default), elebbs\n"
         "                       or proboard; Save, --script, the preview and --import\n"
         "                       follow it (default: $ASKWRITE_BOARD, else ra); with\n"
         "                       --check, boards separated by commas, or all\n"
         "      --import         write the .SVY definition file of the questionnaire a\n"
         "                       .Q-A script holds, as NAME.SVY in the current directory\n"
         "                       (NAME from the script's file name), to -o FILE or\n"
         "                       into -d DIR; lines it can't keep are listed on\n"
         "                       standard error\n"
         "  -h, --help           show this help and exit\n"
         "  -V, --version        show the version and exit\n"
         "\n"
         "A FILE of - is standard input; -- ends the options.\n"
         "Exit status: 0 done, 1 a file could not be read or written (--check: or an\n"
         "error was listed; --answers, --report: or not one line matched), 2 a usage\n"
         "error.\n"
         "See askwrite(1).\n";
}

std::vector<std::string> LongOptionNames() {
  std::vector<std::string> names;
  // Follows the table, so a new row shows up here without further work.
  for (const option& o : kLongOptions)
    if (o.name != nullptr) names.emplace_back(o.name);
  return names;
}

// ASKWRITE_VERSION has to be defined as a quoted string for this to compile.
std::string VersionText() { return std::string("askwrite ") + ASKWRITE_VERSION + "\n"; }
