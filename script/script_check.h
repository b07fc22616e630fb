#pragma once
// Core layer (script/): may include core headers only (text/, files/, config/, questionnaire/, script/, boards/).
// The script checker: reads a questionnaire script (.Q-A), the program's own
// or one written by hand, and lists each line that a board would read
// otherwise than its writer meant. What each board reads comes from the
// board model (boards/board_model.h). Pure: no screen, no globals;
// findings go to the caller, who prints them.
//
// The script is read as code page 437 text; lines end with LF (a CR before
// it belongs to the line end), and a last line without a line end counts.
// A Ctrl-Z after the last line is the DOS end-of-file mark and ends the file;
// anywhere else it is a control byte. Messages are UTF-8.
//
// The check is for the boards named (--board; RemoteAccess when none is):
//   error  a named board misreads the line or is unsafe on it: an unknown
//          command, a wrong argument, a limit broken, an inner quote, a
//          command it ignores; for RemoteAccess, whose documentation is
//          silent on most forms, also a form that EleBBS and ProBoard read
//          differently;
//   note   only a board not named misreads it, or only one build of a
//          named board (EleBBS's DOS build reads 50 answers, its 32-bit
//          build 100; the message says which); a "``" that EleBBS shows
//          as it stands; or a "|" inside a Display text, which ends the
//          caller's line there on every board.
// A line that both boards whose code is known run as its writer meant
// is no finding for RemoteAccess either.
// Each message ends with the boards it is about: "(proboard)". A script is
// clean when it has no error.
//
// Command names, flag letters and the words ON and OFF match regardless of
// case. Blank lines and lines whose first non-blank character is ";" are
// comments. The check reads a file as a stream, line by line, in fixed
// memory; of a line longer than 4096 bytes only the first 4096 are looked
// at (its length is still counted).

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "boards/board_model.h"
#include "text/result.h"

enum class FindingSeverity { Error, Note };

struct ScriptFinding {
  int line = 0;  // 1-based
  FindingSeverity severity = FindingSeverity::Error;
  std::string message;  // UTF-8, without the severity word, with the boards
  bool operator==(const ScriptFinding&) const = default;
};

using FindingSink = std::function<void(const ScriptFinding&)>;

// Checks a script given piece by piece: Feed the bytes in order (any
// split), then Finish. Findings go to the sink as they are found, in line
// order, except those only the end can tell (an If without EndIf, a missing
// Quit), which come at Finish. The caller leaves out a DOS end-of-file
// mark after the last line (CheckScript and CheckScriptFile do).
class ScriptChecker {
 public:
  ScriptChecker(BoardSet boards, FindingSink sink);
  ~ScriptChecker();
  ScriptChecker(const ScriptChecker&) = delete;
  ScriptChecker& operator=(const ScriptChecker&) = delete;
  void Feed(std::string_view bytes);
  void Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Every finding of one script's bytes, in line order.
std::vector<ScriptFinding> CheckScript(std::string_view bytes, BoardSet boards = {Board::RemoteAccess});

// "FILE:LINE: error: message" (or "note:").
std::string FormatFinding(std::string_view fileName, const ScriptFinding& finding);

// Checks one file as a stream ("-": standard input; a pipe is read to its
// end, files/input_stream.h). An error when it can't be read; findings
// found before a read error have gone to the sink. A DOS end-of-file mark
// followed by more than 64 KB of Ctrl-Z, CR and LF bytes is read as
// content.
Result<> CheckScriptFile(const std::string& path, BoardSet boards, const FindingSink& sink);
