/*
 * Checks questionnaire scripts against a fixed table of commands and reports what it finds by
 * line. CheckScripts reads each file, hands its bytes to CheckScript and prints the findings; its
 * return value is the status for the command line. CheckScript splits the bytes into lines, runs a
 * LineChecker on each, and itself tracks what spans lines: open If blocks and whether the last
 * command is Quit. The checkers append to one shared list, which is sorted by line at the end.
 * Lines, words and quoted texts are views into the script's bytes, so those bytes must stay alive
 * and unchanged during a check.
 */
#include "questionnaire/script_check.h"

#include "config/visible_text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <ostream>

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include "config/input_stream.h"

namespace {

// Measured without the line end. A longer line gets an error but is still checked to its end, so
// later columns can appear in findings.
constexpr std::size_t kLongestLine = 255;
constexpr int kFirstAnswer = 1;
constexpr int kLastAnswer = 100;
constexpr int kLongestAsk = 255;

// UTF-8 for the code page 437 bytes 128 to 255, from the C library's
// converter; "\xNN" where it has none.
const std::array<std::string, 128>& HighGlyphs() {
  // Built on the first call and kept, so the converter is opened once however many messages need a
  // glyph.
  static const std::array<std::string, 128> glyphs = [] {
    std::array<std::string, 128> table;
    const iconv_t cd = ::iconv_open("UTF-8", "CP437");
    for (int i = 0; i < 128; ++i) {
      char in[1] = {static_cast<char>(128 + i)};
      char out[8];
      char* inPtr = in;
      char* outPtr = out;
      std::size_t inLeft = 1;
      std::size_t outLeft = sizeof out;
      // The descriptor is tested first because iconv may not be called with one that failed to
      // open. iconv moves outPtr past what it wrote, so outPtr - out is the glyph's length in
      // bytes.
      if (cd != reinterpret_cast<iconv_t>(-1) && ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1)) {
        table[static_cast<std::size_t>(i)].assign(out, static_cast<std::size_t>(outPtr - out));
      } else {
        static const char kHex[] = "0123456789ABCDEF";
        // The high four bits pick the first hex digit and the low four the second: for i = 5 the
        // byte is 133, giving 8 and 5, so "\x85".
        table[static_cast<std::size_t>(i)] = std::string("\\x") + kHex[(128 + i) >> 4] + kHex[(128 + i) & 15];
      }
    }
    if (cd != reinterpret_cast<iconv_t>(-1)) ::iconv_close(cd);
    return table;
  }();
  return glyphs;
}

// Bytes from 128 up are not control bytes here: they are code page 437 characters.
bool IsControl(unsigned char byte) { return byte < 32 || byte == 127; }

// A byte of the script as a message shows it: ^X for a control byte, UTF-8
// for the rest.
std::string Shown(std::string_view bytes) {
  // Counts script bytes, not what is shown: a control byte takes two characters and a high byte
  // may take several.
  constexpr std::size_t kLongestShown = 40;
  std::string shown;
  const bool cut = bytes.size() > kLongestShown;
  for (char c : bytes.substr(0, kLongestShown)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 127) {
      shown += "^?";
    } else if (byte < 32) {
      shown += '^';
      // Adding 64 turns a control byte into its caret letter: 9 becomes I (^I), 26 becomes Z (^Z).
      shown += static_cast<char>(byte + 64);
    } else if (byte < 128) {
      shown += c;
    } else {
      shown += HighGlyphs()[byte - 128];
    }
  }
  if (cut) shown += "\xE2\x80\xA6";  // an ellipsis
  return shown;
}

std::string Quoted(std::string_view bytes) { return "\"" + Shown(bytes) + "\""; }

// Folds a to z by hand, so the result doesn't depend on the locale and bytes above 127 must match
// exactly.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// Decimal digits with an optional "-" in front. Nothing else is a number.
std::optional<long> NumberValue(std::string_view token) {
  std::string_view digits = token;
  // The sign is accepted so that -5 is reported as outside its range, not as something that is no
  // number. A lone "-" has no digits left and is refused.
  const bool negative = !digits.empty() && digits.front() == '-';
  if (negative) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  long value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    // Once value reaches 1000000000, further digits are checked but not added: 12345678901234
    // stops at 1234567890, still far above the highest limit a command sets, so the range check
    // reports it.
    if (value < 1000000000L) value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

// The kind decides which check CheckArguments runs on a word. Text is special: it may contain
// blanks, so it is cut out by its quotes before the rest is split into words.
enum class Arg {
  Colour,    // 0 to 255
  Length,    // an Ask length, 0 to 255
  Answer,    // an answer number, 1 to 100
  Security,  // 0 to 65535
  Choices,   // GetChoice's letters
  Equals,    // "="
  Flag,      // A1 to D8
  OnOff,     // ON or OFF
  Text,      // a quoted text
};

// args lists the arguments in the order they stand on the line, and its size is the exact number
// wanted. CheckArguments remembers one Text position, so a command may have at most one.
struct Command {
  std::string_view name;
  std::string_view form;  // for messages
  std::vector<Arg> args;
};

// The spelling of a name matters beyond messages: scripts may use either case, but CheckScript and
// CheckArguments compare the table's name exactly with "If", "EndIf", "Quit" and "Display". The
// table lasts as long as the program, so pointers into it stay valid.
const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"PostInfo", "PostInfo", {}},
      {"ClearScreen", "ClearScreen", {}},
      {"ChangeColor", "ChangeColor FOREGROUND BACKGROUND", {Arg::Colour, Arg::Colour}},
      {"Display", "Display \"TEXT\"", {Arg::Text}},
      {"Ask", "Ask LENGTH ANSWER", {Arg::Length, Arg::Answer}},
      {"OutputAnswer", "OutputAnswer \"LABEL\" ANSWER", {Arg::Text, Arg::Answer}},
      {"ListAnswer", "ListAnswer ANSWER", {Arg::Answer}},
      {"GetChoice", "GetChoice LETTERS ANSWER", {Arg::Choices, Arg::Answer}},
      {"If", "If ANSWER = \"TEXT\"", {Arg::Answer, Arg::Equals, Arg::Text}},
      {"EndIf", "EndIf", {}},
      {"SetSecurity", "SetSecurity LEVEL", {Arg::Security}},
      {"SetFlag", "SetFlag FLAG ON|OFF", {Arg::Flag, Arg::OnOff}},
      {"Quit", "Quit", {}},
  };
  return commands;
}

const Command* FindCommand(std::string_view name) {
  for (const Command& command : Commands())
    if (EqualsIgnoringCase(command.name, name)) return &command;
  return nullptr;
}

// Words separated by blanks.
std::vector<std::string_view> Words(std::string_view text) {
  // Only the blank separates, so a TAB stays inside a word. "  7   1 " gives "7" and "1".
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    // Trailing blanks leave i at start; without this test they would add an empty word and upset
    // the argument count.
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// Made anew for each line: it ties the line's number to the shared list, which it holds by
// reference and which must outlive it.
class LineChecker {
 public:
  LineChecker(std::vector<ScriptFinding>& findings, int line) : findings_(findings), line_(line) {}

  void Add(FindingSeverity severity, std::string message) {
    findings_.push_back({line_, severity, std::move(message)});
  }
  void Error(std::string message) { Add(FindingSeverity::Error, std::move(message)); }

  // The line's length and its control bytes.
  void CheckBytes(std::string_view line) {
    if (line.size() > kLongestLine)
      Error("the line is " + std::to_string(line.size()) + " characters long; the boards read only the first " +
            std::to_string(kLongestLine));
    // Each line gets at most one finding for TABs and one for other control bytes: the column is
    // the first one's, and the count goes into the message through More.
    std::size_t tabs = 0, firstTab = 0, controls = 0, firstControl = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const auto byte = static_cast<unsigned char>(line[i]);
      if (byte == 9) {
        if (tabs++ == 0) firstTab = i;
      } else if (IsControl(byte)) {
        if (controls++ == 0) firstControl = i;
      }
    }
    if (tabs > 0)
      Error("a TAB at column " + std::to_string(firstTab + 1) + More(tabs) +
            ": EleBBS's parser breaks on it; use blanks");
    if (controls > 0) {
      const auto byte = static_cast<unsigned char>(line[firstControl]);
      // A carriage return gets here only when it isn't the one SplitLines removes before a line
      // feed, and byte 26 only when CheckScript didn't cut the script there.
      const char* what = byte == 26   ? ": a DOS board's file ends there"
                         : byte == 13 ? ": a DOS board's line ends there"
                                      : ": the boards don't show it as a character";
      Error("control byte " + Shown(line.substr(firstControl, 1)) + " (" + std::to_string(byte) + ") at column " +
            std::to_string(firstControl + 1) + More(controls) + what);
    }
  }

  // column is the 1-based column of the text's first character.
  void CheckText(std::string_view text, std::size_t column, bool display) {
    // The text runs from the first quote of the arguments to the last, so any quote between them
    // turns up here. As with the backslash and backtick, the first one is reported.
    if (const std::size_t quote = text.find('"'); quote != std::string_view::npos)
      Error("a double quote inside the quoted text at column " + std::to_string(column + quote) +
            ": the boards end the text there and read the rest of the line otherwise");
    if (const std::size_t slash = text.find('\\'); slash != std::string_view::npos)
      Add(FindingSeverity::Warning, "a backslash in the quoted text at column " + std::to_string(column + slash) +
                                        ": EleBBS drops it (and reads \\\" as a quote)");
    if (const std::size_t tick = text.find('`'); tick != std::string_view::npos)
      Add(FindingSeverity::Warning, "a backtick in the quoted text at column " + std::to_string(column + tick) +
                                        ": EleBBS reads a colour code from there to the next \":\" or backtick");
    if (display) {
      // Bars at either end are line ends where the writer put them; one
      // between other text splits the text over two rows.
      const std::size_t first = text.find_first_not_of('|');
      // In "||Hello|" the last character that is no bar is at 6 and the next bar at 7, so there is
      // no note. In "|A|B|" the bar at 2 lies before the B at 3 and gets one. A text of bars alone
      // has no first and is skipped.
      const std::size_t last = text.find_last_not_of('|');
      if (first != std::string_view::npos) {
        const std::size_t bar = text.find('|', first);
        if (bar != std::string_view::npos && bar < last)
          Add(FindingSeverity::Note, "the \"|\" at column " + std::to_string(column + bar) +
                                         " ends the line: the text after it shows on the next row");
      }
    }
  }

  // Checks the arguments after the command word (rest starts at column
  // restColumn, 1-based).
  void CheckArguments(const Command& command, std::string_view rest, std::size_t restColumn) {
    // Splits the arguments into the words before the quoted text, the text, and the words after
    // it, checks the counts, then checks each argument by its kind. A wrong count or missing quote
    // ends with one finding; after that, each bad argument gets its own.
    const std::string form = "the form is " + std::string(command.form);
    const std::string wrong = "wrong arguments for " + std::string(command.name) + ": " + form;
    std::vector<std::string_view> before, after;
    std::optional<std::string_view> text;
    std::size_t textColumn = 0;
    // Stays at args.size() when the command takes no text, and the tests below read it that way.
    std::size_t textArg = command.args.size();
    for (std::size_t i = 0; i < command.args.size(); ++i)
      if (command.args[i] == Arg::Text) textArg = i;

    if (textArg < command.args.size()) {
      const std::size_t open = rest.find('"');
      if (open == std::string_view::npos) return Error(wrong);
      // Takes the last quote as the closing one, so a quote inside the text reaches CheckText,
      // which names its column, instead of ending as a vague "wrong arguments".
      const std::size_t close = rest.rfind('"');
      if (close == open) return Error("the quoted text has no closing double quote");
      before = Words(rest.substr(0, open));
      after = Words(rest.substr(close + 1));
      text = rest.substr(open + 1, close - open - 1);
      // For Display "Hi" the rest starts at column 8 with a blank and the quote is at index 1, so
      // the text starts at 8 + 1 + 1 = 10, the column of the H.
      textColumn = restColumn + open + 1;
    } else {
      before = Words(rest);
    }
    // If wants two words before its text and none after; OutputAnswer wants none before and one
    // after.
    const std::size_t wantBefore = textArg < command.args.size() ? textArg : command.args.size();
    const std::size_t wantAfter = textArg < command.args.size() ? command.args.size() - textArg - 1 : 0;
    // Must come before the loop below, which indexes words by the position in args.
    if (before.size() != wantBefore || after.size() != wantAfter) return Error(wrong);

    std::vector<std::string_view> words = before;
    // Tests whether there is a text, not whether it is empty: "" still takes its place, so that
    // words and args stay in step.
    if (text) words.push_back(*text);
    words.insert(words.end(), after.begin(), after.end());
    for (std::size_t i = 0; i < command.args.size(); ++i) {
      const std::string_view word = words[i];
      switch (command.args[i]) {
        case Arg::Text:
          CheckText(word, textColumn, command.name == "Display");
          break;
        case Arg::Colour:
          CheckNumber(word, 0, 255, "colour", form);
          break;
        case Arg::Length:
          CheckNumber(word, 0, kLongestAsk, "Ask length", form);
          break;
        case Arg::Answer:
          CheckNumber(word, kFirstAnswer, kLastAnswer, "answer number", form);
          break;
        case Arg::Security:
          CheckNumber(word, 0, 65535, "security level", form);
          break;
        case Arg::Choices:
          if (word.find('"') != std::string_view::npos) Error(wrong);
          break;
        case Arg::Equals:
          // The "=" must stand apart from the answer number: If 5 ="Yes" passes, while in If
          // 5="Yes" the word "5=" leaves one word where two are wanted, and the count check
          // refuses it.
          if (word != "=") Error(Quoted(word) + " where \"=\" belongs: the form is " + std::string(command.form));
          break;
        case Arg::Flag: {
          // The size is tested first, so that both characters exist when they are read.
          const bool ok = word.size() == 2 && ((word[0] >= 'A' && word[0] <= 'D') || (word[0] >= 'a' && word[0] <= 'd')) &&
                          word[1] >= '1' && word[1] <= '8';
          if (!ok) Error("flag " + Quoted(word) + " is not one of A1 to D8");
          break;
        }
        case Arg::OnOff:
          if (!EqualsIgnoringCase(word, "ON") && !EqualsIgnoringCase(word, "OFF"))
            Error(Quoted(word) + " is neither ON nor OFF");
          break;
      }
    }
  }

 private:
  static std::string More(std::size_t count) {
    return count > 1 ? " (and " + std::to_string(count - 1) + " more)" : "";
  }

  // Both ends of the range are allowed. A word that is no number gets the command's form in its
  // message, a number out of range gets the limits.
  void CheckNumber(std::string_view word, long low, long high, std::string_view what, const std::string& form) {
    const std::optional<long> value = NumberValue(word);
    if (!value) return Error(Quoted(word) + " is not a number: " + form);
    if (*value < low || *value > high)
      Error(std::string(what) + " " + Shown(word) + " is outside " + std::to_string(low) + " to " +
            std::to_string(high));
  }

  std::vector<ScriptFinding>& findings_;
  int line_;
};

// The script's lines without their line ends.
std::vector<std::string_view> SplitLines(std::string_view bytes) {
  // Empty lines are kept, so index + 1 is the line number in the file. "A\r\n\nB" gives "A", ""
  // and "B"; a line feed at the very end adds no further line.
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    const std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
    if (end == std::string_view::npos) end = bytes.size();
    std::size_t stop = end;
    // Strips one carriage return, and only before a line feed; others stay for CheckBytes to
    // report. stop > start keeps an empty line from reading the byte before its own start.
    if (end < bytes.size() && stop > start && bytes[stop - 1] == '\r') --stop;
    lines.push_back(bytes.substr(start, stop - start));
    start = next;
  }
  return lines;
}

std::string_view SeverityWord(FindingSeverity severity) {
  switch (severity) {
    case FindingSeverity::Error:
      return "error";
    case FindingSeverity::Warning:
      return "warning";
    case FindingSeverity::Note:
      return "note";
  }
  return "error";
}

// The whole script, from a file, a pipe or "-" (standard input), as the
// other commands read their input.
bool ReadScriptFile(const std::string& path, std::string& bytes, std::string& reason) {
  // bytes is set only on success and reason only on failure, so the caller must look at the result
  // first.
  InputRead read = ReadInput(path, std::string::npos);
  if (read.error != 0) {
    reason = read.reason;
    return false;
  }
  bytes = std::move(read.bytes);
  return true;
}

}  // namespace

std::vector<ScriptFinding> CheckScript(std::string_view bytes) {
  std::vector<ScriptFinding> findings;
  // A DOS editor may end the file with Ctrl-Z, the end-of-file mark of DOS
  // text files: after the last line it ends the file and is no finding.
  const std::size_t lastText = bytes.find_last_not_of("\x1a\r\n");
  // The search for the mark starts after the last real text: "Quit\r\n" followed by Ctrl-Z is cut
  // to "Quit\r\n", while a Ctrl-Z with text after it stays and is reported as a control byte.
  const std::size_t tailStart = lastText == std::string_view::npos ? 0 : lastText + 1;
  if (const std::size_t mark = bytes.find('\x1a', tailStart); mark != std::string_view::npos)
    bytes = bytes.substr(0, mark);
  const std::vector<std::string_view> lines = SplitLines(bytes);
  // The lines of the Ifs still open, innermost last. EndIf takes the last one off; what remains
  // after the loop was not closed.
  std::vector<int> openIfs;
  int lastCommandLine = 0;
  bool lastIsQuit = false;

  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    const std::string_view line = lines[i];
    LineChecker check(findings, number);
    // Runs before comments and blank lines are skipped, so their length and control bytes are
    // checked too.
    check.CheckBytes(line);

    const std::size_t start = line.find_first_not_of(' ');
    // These lines don't count as commands, so comments and blank lines may follow the final Quit.
    if (start == std::string_view::npos || line[start] == ';') continue;
    std::size_t end = line.find(' ', start);
    if (end == std::string_view::npos) end = line.size();
    // The word ends at a blank and nothing else, so Display"Hi" without a blank is an unknown
    // command.
    const std::string_view word = line.substr(start, end - start);
    lastCommandLine = number;
    const Command* command = FindCommand(word);
    // The last command decides, known or not: a Quit followed by EndIf or by a misspelt word
    // doesn't count as the end.
    lastIsQuit = command != nullptr && command->name == "Quit";
    if (command == nullptr) {
      check.Error("unknown command " + Quoted(word));
      continue;
    }
    check.CheckArguments(*command, line.substr(end), end + 1);
    if (command->name == "If") {
      // Done even when the arguments were wrong, so a faulty If doesn't also cause an error at its
      // EndIf.
      openIfs.push_back(number);
    } else if (command->name == "EndIf") {
      if (openIfs.empty())
        check.Error("EndIf without If");
      else
        openIfs.pop_back();
    }
  }
  for (int ifLine : openIfs) findings.push_back({ifLine, FindingSeverity::Error, "If without EndIf"});
  if (!lastIsQuit) {
    const int at = lastCommandLine > 0 ? lastCommandLine : (lines.empty() ? 1 : static_cast<int>(lines.size()));
    findings.push_back({at, FindingSeverity::Error, "the script doesn't end with Quit"});
  }
  // The two checks after the loop add findings for earlier lines, hence the sort. It is stable, so
  // findings on one line keep the order they were made in, such as control bytes before arguments.
  std::stable_sort(findings.begin(), findings.end(),
                   [](const ScriptFinding& a, const ScriptFinding& b) { return a.line < b.line; });
  return findings;
}

// Only the name needs VisibleControls: script bytes in a message have already gone through Shown
// or Quoted.
std::string FormatFinding(std::string_view fileName, const ScriptFinding& finding) {
  // The name comes from the command line (a glob can match any name).
  return VisibleControls(fileName) + ":" + std::to_string(finding.line) + ": " + std::string(SeverityWord(finding.severity)) +
         ": " + finding.message;
}

// Returns 2 when no path is given, 1 when a file can't be read or has an error, else 0; warnings
// and notes are printed but leave it at 0. An unreadable file doesn't stop the ones after it.
// Findings go to out, failures to err.
int CheckScripts(const std::vector<std::string>& paths, std::ostream& out, std::ostream& err) {
  if (paths.empty()) {
    err << "askwrite: --check needs at least one script file (askwrite --check FILE.Q-A ...)\n";
    return 2;
  }
  int status = 0;
  for (const std::string& path : paths) {
    std::string bytes, reason;
    if (!ReadScriptFile(path, bytes, reason)) {
      err << "askwrite: " << VisibleControls(InputName(path)) << ": " << reason << "\n";
      status = 1;
      continue;
    }
    for (const ScriptFinding& finding : CheckScript(bytes)) {
      out << FormatFinding(InputName(path), finding) << "\n";
      if (finding.severity == FindingSeverity::Error) status = 1;
    }
  }
  out.flush();
  return status;
}
