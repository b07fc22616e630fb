#pragma once
// Program layer (app/): may include program, screens, text-screen, terminal and core headers.
// The command line: parsed with getopt_long into what the run is to do.
// Parsing is pure (no files are opened, nothing is printed), so every
// option and every error can be checked on its own.

#include <string>
#include <string_view>
#include <vector>

#include "boards/board_model.h"

enum class Command {
  Interactive,  // the full-screen program; files holds at most one .SVY or .Q-A to load
  Script,       // --script: the .Q-A of each .SVY in files
  Answers,      // --answers: files holds the .SVY, then the answer files in order
  Check,        // --check: the .Q-A scripts in files, for the boards in boards
  Import,       // --import: the .SVY of the .Q-A script in files
  Report,       // --report: files holds the .SVY, then the answer files in order
  Help,         // --help
  Version,      // --version
  UsageError,   // error holds the one-line message
};

struct CommandLine {
  Command command = Command::Interactive;
  std::vector<std::string> files;        // the operands, in order
  std::string outputPath;                // -o PATH (--script with one file); "-" is standard output
  std::string outputDir;                 // -d DIR (--script with any number of files)
  bool rawCells = false;                 // --raw-cells (--answers): no guard against formulas
  bool isoDates = false;                 // --iso-dates (--answers): YYYY-MM-DD and HH:MM
  std::string format;                    // --format (--report): "text", "html" or "json"; empty: from -o's name
  std::string error;                     // for UsageError: what is wrong, without the program's name
  BoardSet boards{Board::RemoteAccess};  // --board NAME[,NAME...] (--check)
  bool boardGiven = false;
  // The board the run writes and previews for: --board NAME, else
  // ASKWRITE_BOARD (ApplyBoardVariable), else RemoteAccess. With --check
  // it is the first of boards.
  Board board = Board::RemoteAccess;
};

// Parses argv[1..argc-1]. Options and operands may come in any order; "--"
// ends the options, and "-" as a file is standard input. --help and
// --version win over the operands and the options' combination, but an
// unknown option or a missing argument is a usage error beside them too.
CommandLine ParseCommandLine(int argc, char* const argv[]);
CommandLine ParseCommandLine(const std::vector<std::string>& args);  // args without argv[0]

// The board the environment names when --board was not given: value is
// ASKWRITE_BOARD's, or null when it is not set (an empty value counts as
// not set). A usage error when it names no one board.
CommandLine ApplyBoardVariable(CommandLine line, const char* value);

// The usage text for --help, ending in a newline.
std::string UsageText();
// The long options the parser takes, in its table's order, without "--":
// what --help lists and the bash completion offers.
std::vector<std::string> LongOptionNames();
// "askwrite 2.0.N" and a newline.
std::string VersionText();

// The exit status of a usage error.
inline constexpr int kUsageExit = 2;
