#pragma once
// Core layer: may include core headers only (config/, questionnaire/).
// The script checker: reads a questionnaire script (.Q-A), the program's own
// or one written by hand, and lists each line that a board would read
// otherwise than its writer meant. Pure: no screen, no globals.
//
// The script is read as code page 437 text; lines end with LF (a CR before
// it belongs to the line end), and a last line without a line end counts.
// A Ctrl-Z after the last line is the DOS end-of-file mark and ends the file;
// anywhere else it is a control byte.
// Messages are UTF-8.
//
// Each finding has a severity:
//   error    the boards (RemoteAccess, QuickBBS) read the line otherwise:
//            unknown commands, wrong argument counts or forms, Ask lengths
//            outside 0 to 255, answer numbers outside 1 to 100, If without
//            EndIf and the reverse, an inner double quote in a quoted text,
//            control bytes (DEL and TAB among them), lines over 255
//            characters, a script that doesn't end with Quit;
//   warning  only EleBBS reads it otherwise: a backslash or a backtick in a
//            quoted text;
//   note     a "|" inside a Display text, which ends the caller's line there
//            (the boards' meaning of it, which a hand-written script may
//            not expect).
// A script is clean when it has no error. Warnings and notes are listed but
// don't make it unclean: a sysop may type C:\DOOR or a "|" in a question,
// and the boards the script is written for show them as the preview does.
//
// Command names, flag letters and the words ON and OFF match regardless of
// case. Blank
// lines and lines whose first non-blank character is ";" are comments.

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

enum class FindingSeverity { Error, Warning, Note };

struct ScriptFinding {
  int line = 0;  // 1-based
  FindingSeverity severity = FindingSeverity::Error;
  std::string message;  // UTF-8, without the severity word
  bool operator==(const ScriptFinding&) const = default;
};

// Every finding of one script's bytes, in line order.
std::vector<ScriptFinding> CheckScript(std::string_view bytes);

// "FILE:LINE: error: message" (or "warning:", "note:").
std::string FormatFinding(std::string_view fileName, const ScriptFinding& finding);

// Checks each file and lists its findings on out, one FormatFinding line
// each. A file that can't be read (missing, not a regular file, an I/O
// error) is reported on err as "askwrite: FILE: reason", and the other files
// are still checked.
// Returns 0 when every file was read and none has an error (warnings and
// notes may be listed), 1 when any error was listed or any file couldn't be
// read, 2 for a usage error (no paths; a line saying so goes to err).
int CheckScripts(const std::vector<std::string>& paths, std::ostream& out, std::ostream& err);
