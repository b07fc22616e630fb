#pragma once
// Core layer (script/): may include core headers only (text/, files/, config/, questionnaire/, script/, boards/).
// A questionnaire read back from a .Q-A script: the program's own scripts
// come back whole, so Save writes the same bytes again; of a hand-written
// script what fits a questionnaire is taken (headers, each question with its
// Ask and OutputAnswer, the review before saving, security, flags and the
// colours) and every other line is listed. Pure: bytes in, a value out.
//
// What a script can't say exactly is read in its simplest form: a header
// with exactly the blanks centring gives is read as centred; a label with
// blanks in front, when every label is 20 characters, as right-aligned
// (the blanks dropped); colours the script never sets, and slots it never
// asks, keep the defaults. Save writes the same script from either reading.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "questionnaire/questionnaire.h"
#include "questionnaire/questionnaire_extension.h"
#include "script/script_writer.h"
#include "text/result.h"

struct LineNotKept {
  int line = 0;      // 1-based
  std::string what;  // the line as a message shows it, and why
  bool operator==(const LineNotKept&) const = default;
};

// Which switches the script shows; a switch it doesn't show (markoffs in a
// script without questions) is taken from the fallback.
struct SwitchesSeen {
  bool useMarkoffs = false;
  bool askBeforeSaving = false;
  bool justifyLabels = false;
};

struct ScriptImport {
  bool ok = false;              // false: the script holds nothing of a questionnaire
  std::string refusal;          // why, when not ok
  Questionnaire questionnaire;  // outputName keeps its default; questionLimit 19 when asking before saving
  // What the record can't hold: GetChoice questions (options from the
  // "K) TEXT|" Display lines before them), questions past 20, Capitalise
  // around an Ask, WaitEnter, DisplayFile, If blocks around questions and
  // around SetSecurity and SetFlag. Empty for a script that has none.
  QuestionnaireExtension extension;
  ScriptSwitches switches;  // as the script was written
  SwitchesSeen seen;
  // The lines the questionnaire doesn't hold as read, in line order, and
  // why: they stay in the script as written (extension.source), in their
  // places, and Save writes them again.
  std::vector<LineNotKept> keptAsWritten;
  // What can't be kept at all: a line too long for any board to read as
  // one line, a long run of bytes after the DOS end-of-file mark (line 0).
  std::vector<LineNotKept> notKept;
};

// Reads a script's bytes (code page 437; CR LF or LF line ends; a DOS
// end-of-file mark after the last line is allowed). fallback gives the
// switches the script doesn't show.
// The script is read as written for board (script_writer.h): its colour
// numbers as the colours the board shows, its texts as the board shows
// them (EleBBS's "``" is one backtick), so Save for the same board writes
// the same script again.
ScriptImport ImportScript(std::string_view bytes, const ScriptSwitches& fallback, Board board = Board::RemoteAccess);

// The output name for a script's file name, as the Filename screen takes a
// typed name: the base name up to its first "." with only letters, "-" and
// "_" kept, upper case, at most 8; "FILENAME" when nothing is left.
std::string OutputNameFromFileName(std::string_view fileName);

// "FILE:LINE: not kept: what".
std::string FormatNotKept(std::string_view fileName, const LineNotKept& line);
// "FILE:LINE: kept as written: what", for a line of keptAsWritten.
std::string FormatKept(std::string_view fileName, const LineNotKept& line);

// The switches where they differ from the configured ones, for a message:
// "markoffs off, ask before saving on"; empty when none differs (a switch
// the script doesn't show never differs).
std::string SwitchDifferences(const ScriptImport& import, const ScriptSwitches& configured);

// The largest script ImportScript is asked to read; hand-written
// questionnaires are a few kilobytes.
inline constexpr std::size_t kLargestImportedScript = 1 << 20;

// True for a name ending in ".Q-A", in any case.
bool IsScriptFileName(std::string_view path);

// True when the bytes (the start of a file, perhaps cut inside a line) read
// as a questionnaire script: text lines, each ended with CR LF, the first
// that is neither blank nor a ";" comment starting with a command word a
// board knows. A definition record never does: its first byte is a length
// and its texts are padded.
bool LooksLikeScript(std::string_view bytes);

// Reads and imports a script file (a regular file of at most
// kLargestImportedScript bytes), with the output name from its file name.
// An error when it can't be read or holds no questionnaire (the import's
// refusal is then the error's text).
Result<ScriptImport> ImportScriptFile(const std::string& hostPath, const ScriptSwitches& fallback, Board board);
