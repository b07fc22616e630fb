#include "script/script_check.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cerrno>
#include <cstring>
#include <optional>

#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/cp437.h"
#include "files/input_stream.h"

namespace {

constexpr std::size_t kKeptLine = 4096;
constexpr std::size_t kLongestLine = 255;  // EleBBS reads no more
constexpr int kLongestAsk = 255;
constexpr std::size_t kTrackedIfs = 256;  // open Ifs whose lines are kept for the end

constexpr BoardSet kAll = BoardSet::All();
constexpr BoardSet kElebbs = {Board::EleBBS};
constexpr BoardSet kProBoard = {Board::ProBoard};
// A form ProBoard reads otherwise than EleBBS: RemoteAccess's reading is
// not known, so it is unsafe there too.
constexpr BoardSet kNotLikeEleBBS = {Board::RemoteAccess, Board::ProBoard};

bool IsControl(unsigned char byte) { return byte < 32 || byte == 127; }

// The bytes a check looks for, as bits, so that one pass over a text tells
// whether any of them is in it.
enum : std::uint8_t { kControlBit = 1, kQuoteBit = 2, kSlashBit = 4, kTickBit = 8, kByte255Bit = 16, kBarBit = 32 };
constexpr std::array<std::uint8_t, 256> kByteBits = [] {
  std::array<std::uint8_t, 256> bits{};
  for (int b = 0; b < 32; ++b) bits[static_cast<std::size_t>(b)] = kControlBit;
  bits[127] = kControlBit;
  bits['"'] = kQuoteBit;
  bits['\\'] = kSlashBit;
  bits['`'] = kTickBit;
  bits[255] = kByte255Bit;
  bits['|'] = kBarBit;
  return bits;
}();
std::uint8_t BitsOf(std::string_view text) {
  std::uint8_t bits = 0;
  for (char c : text) bits = static_cast<std::uint8_t>(bits | kByteBits[static_cast<unsigned char>(c)]);
  return bits;
}

bool HasAny(std::uint8_t bits, std::uint8_t mask) { return (bits & mask) != 0; }

// What a scan of a line has seen: the first control byte, the double
// quotes, and the bits of the other marked bytes. At the line's end it
// gives the line's marks: where its first and last double quote are, and
// bits, of which a set one says the text may hold such a byte; kQuoteBit
// is set only when a double quote lies between the first and the last,
// which is all the quoted-text checks ask.
struct LineMarks {
  std::uint8_t bits = 0;
  std::size_t firstQuote = std::string_view::npos, lastQuote = std::string_view::npos;
};

// The marks of a line gathered whole (kQuoteBit set for any quote).
LineMarks MarksOf(std::string_view text) { return {BitsOf(text), text.find('"'), text.rfind('"')}; }

struct ScanState {
  std::size_t firstControl = std::string_view::npos;
  std::size_t quotes = 0;
  LineMarks marks;
  void Byte(char c, std::size_t at) {
    const std::uint8_t b = kByteBits[static_cast<unsigned char>(c)];
    if (b & kControlBit) {
      firstControl = std::min(firstControl, at);
    } else if (b & kQuoteBit) {
      if (quotes++ == 0) marks.firstQuote = at;
      marks.lastQuote = at;
    } else {
      marks.bits |= b;
    }
  }
  // The marks of a line (without its LF); a CR at its end is the line end.
  LineMarks Marks(std::string_view line) const {
    const std::size_t textEnd = line.ends_with('\r') ? line.size() - 1 : line.size();
    LineMarks m = marks;
    if (firstControl < textEnd) m.bits |= kControlBit;
    if (quotes > 2) m.bits |= kQuoteBit;
    return m;
  }
};

// Which of 16 bytes have a bit (the LF among them, a control byte), as a
// mask: a line has few, and they are looked at one by one.
unsigned MarkedBytes(const char* at) {
#if defined(__SSE2__)
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const auto is = [v](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
  const __m128i controls = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(31)), v), is(127));
  const __m128i texts = _mm_or_si128(_mm_or_si128(is('"'), is('|')), _mm_or_si128(is('\\'), is('`')));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(controls, texts), is('\xFF'))));
#else
  unsigned marks = 0;
  for (unsigned i = 0; i < 16; ++i)
    if (kByteBits[static_cast<unsigned char>(at[i])] != 0) marks |= 1u << i;
  return marks;
#endif
}

// BoardNumber, without a call for the one or two digits that most numbers
// of a script have.
std::optional<long> NumberOf(std::string_view word) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (word.size() == 1 && digit(word[0])) return word[0] - '0';
  if (word.size() == 2 && digit(word[0]) && digit(word[1])) return (word[0] - '0') * 10 + (word[1] - '0');
  return BoardNumber(word);
}

// Answers every board reads (RemoteAccess 1.10 has the fewest).
constexpr long kAnswersEverywhere = 20;

// The commands every board runs, which need no reading checked.
std::array<bool, 25> RunEverywhere() {
  std::array<bool, 25> table{};
  for (std::size_t c = 0; c < table.size(); ++c) {
    table[c] = true;
    for (Board board : kBoards)
      if (DescriptionOf(board).commands[c] != CommandReading::Runs) table[c] = false;
  }
  return table;
}

// Bytes of the script as a message shows them: ^X for a control byte,
// UTF-8 for the rest, at most 40 of them.
std::string Shown(std::string_view bytes) {
  constexpr std::size_t kLongestShown = 40;
  std::string shown;
  for (char c : bytes.substr(0, kLongestShown)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 127) {
      shown += "^?";
    } else if (byte < 32) {
      shown += '^';
      shown += static_cast<char>(byte + 64);
    } else {
      AppendUtf8(shown, Cp437ToUnicode(byte));
    }
  }
  if (bytes.size() > kLongestShown) shown += "\xE2\x80\xA6";  // an ellipsis
  return shown;
}

std::string Quoted(std::string_view bytes) {
  std::string quoted = "\"";
  quoted += Shown(bytes);
  quoted += '"';
  return quoted;
}
std::string More(std::size_t count) {
  if (count <= 1) return {};
  std::string more = " (and ";
  more += std::to_string(count - 1);
  more += " more)";
  return more;
}
std::string Column(std::size_t column) { return " at column " + std::to_string(column); }

// The first blank at or after at, or the text's end: 8 bytes at a time, a
// byte that XOR a blank is zero having the top bit of its place set.
std::size_t BlankFrom(std::string_view text, std::size_t at) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL, kBlanks = 0x2020202020202020ULL;
    for (; at + 8 <= text.size(); at += 8) {
      std::uint64_t x;
      std::memcpy(&x, text.data() + at, 8);
      x ^= kBlanks;
      const std::uint64_t zero = ~(((x & kLow7) + kLow7) | x | kLow7);
      if (zero != 0) return at + static_cast<std::size_t>(std::countr_zero(zero)) / 8;
    }
  }
  while (at < text.size() && text[at] != ' ') ++at;
  return at;
}

// Words separated by blanks, with their 0-based offsets.
struct Word {
  std::string_view text;
  std::size_t at;
};
// The words of a line, without the heap: a line has few arguments, and a
// count past the kept ones is still right.
class WordList {
 public:
  void push_back(const Word& w) {
    if (count_ < kept_.size()) kept_[count_] = {w.text.data(), w.text.size(), w.at};
    ++count_;
  }
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  Word operator[](std::size_t i) const {
    const Kept& k = kept_[i < kept_.size() ? i : kept_.size() - 1];
    return {{k.data, k.size}, k.at};
  }

 private:
  // Plain parts, left unset until pushed: a string_view would be cleared
  // first, and every line makes two lists.
  struct Kept {
    const char* data;
    std::size_t size, at;
  };
  std::array<Kept, 8> kept_;  // only the first count_ are set
  std::size_t count_ = 0;
};

void Words(std::string_view text, std::size_t offset, WordList& words) {
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > start) words.push_back({text.substr(start, i - start), offset + start});
  }
}

// A command line's arguments: the words before a quoted text, the text
// (from the first double quote to the last), the words after it.
struct Arguments {
  WordList before, after;
  bool quoted = false, closed = false;
  std::string_view text;
  std::size_t textColumn = 0;  // 1-based column of the text's first character
  std::size_t Count() const { return before.size() + after.size() + (quoted ? 1 : 0); }
};
void SplitArguments(std::string_view rest, std::size_t restOffset, const LineMarks& marks, Arguments& args) {
  constexpr std::size_t npos = std::string_view::npos;
  // The quotes' places in the line are known, unless one is in the command.
  const bool known = marks.firstQuote == npos || marks.firstQuote >= restOffset;
  const std::size_t open = !known ? rest.find('"') : marks.firstQuote == npos ? npos : marks.firstQuote - restOffset;
  if (open == npos) return Words(rest, restOffset, args.before);
  args.quoted = true;
  const std::size_t close = known ? marks.lastQuote - restOffset : rest.rfind('"');
  args.closed = close != open;
  const std::size_t end = args.closed ? close : rest.size();
  Words(rest.substr(0, open), restOffset, args.before);
  if (args.closed) Words(rest.substr(close + 1), restOffset + close + 1, args.after);
  args.text = rest.substr(open + 1, end - open - 1);
  args.textColumn = restOffset + open + 2;
}

}  // namespace

struct ScriptChecker::State {
  BoardSet boards;
  FindingSink sink;
  std::string pending;  // the line read so far, at most kKeptLine bytes
  std::size_t pendingLength = 0;
  char lastByte = 0;  // the line's last byte so far, kept or not
  int line = 0;
  int lastCommandLine = 0;
  bool lastIsQuit = false;
  std::vector<int> openIfs;  // the first kTrackedIfs open Ifs' lines
  std::size_t ifDepth = 0;
  int answerFileLines = 0;  // OutputAnswer and PostInfo lines since the last Commit
  // The TABs of the line being checked outside its quoted text.
  std::size_t outsideTabs = 0, firstOutsideTab = 0;

  // A finding about the boards that misread the line; an error when one of
  // them is named, else a note naming them.
  void Issue(BoardSet misread, const std::string& message) {
    const BoardSet named = misread & boards;
    const bool error = !named.Empty();
    sink({line, error ? FindingSeverity::Error : FindingSeverity::Note,
          message + " (" + BoardKeys(error ? named : misread) + ")"});
  }
  void Note(std::string message) { sink({line, FindingSeverity::Note, std::move(message)}); }
  void Wrong(const CommandForm& form) {
    Issue(kAll, "wrong arguments for " + std::string(form.name) + ": the form is " + std::string(form.form));
  }

  LineMarks marks;  // of the line being checked
  std::array<bool, 25> runEverywhere = RunEverywhere();

  std::size_t WholeLines(std::string_view bytes);
  void Line(std::string_view text, std::size_t length, const LineMarks& lineMarks);
  void CheckBytes(std::string_view text, std::size_t length);
  void Tabs(const CommandForm& form);
  void AnswerFileLine(ScriptCommand command);
  void CheckCommand(const CommandForm& form, std::string_view rest, std::size_t restOffset);
  void CheckWords(const CommandForm& form, const Arguments& args);
  void CheckReadings(const CommandForm& form);
  void CheckText(std::string_view text, std::size_t column, bool display);
  void InnerBar(std::string_view text, std::size_t column);
  void Backticks(std::string_view text, std::size_t column);
  std::optional<long> Number(const Word& word, long low, long high, std::string_view what, const CommandForm& form);
  void Answer(const Word& word, const CommandForm& form);
  void AskLength(const Word& word, const CommandForm& form);
  void Colours(const Arguments& args, const CommandForm& form);
  void Flags(const Arguments& args, const CommandForm& form);
  void IfLine(const Arguments& args, const CommandForm& form);
  void Blocks(ScriptCommand command);
  void Finish();
};

void ScriptChecker::State::CheckBytes(std::string_view text, std::size_t length) {
  if (length > kLongestLine) {
    const std::string size = "the line is " + std::to_string(length) + " characters long; ";
    Issue({Board::RemoteAccess, Board::EleBBS}, size + "EleBBS reads only the first 255");
    if (length > 299) Issue(kProBoard, size + "ProBoard reads 299 and the rest as a line of its own");
  }
  // A TAB inside the quoted text is the text's (CheckText); one outside it
  // is read per board once the command is known (Tabs).
  constexpr std::size_t npos = std::string_view::npos;
  const std::size_t open = marks.firstQuote;
  const std::size_t close = marks.lastQuote != open ? marks.lastQuote : npos;
  const auto inside = [&](std::size_t i) { return open != npos && i > open && (close == npos || i < close); };
  std::size_t controls = 0, firstControl = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (!IsControl(byte)) continue;
    if (byte == 9) {
      if (!inside(i) && outsideTabs++ == 0) firstOutsideTab = i;
    } else if (controls++ == 0) {
      firstControl = i;
    }
  }
  if (controls > 0) {
    const auto byte = static_cast<unsigned char>(text[firstControl]);
    const char* what = byte == 26   ? ": a DOS board's file ends there"
                       : byte == 13 ? ": a DOS board's line ends there"
                                    : ": the boards don't show it as a character";
    Issue(kAll, "control byte " + Shown(text.substr(firstControl, 1)) + " (" + std::to_string(byte) + ")" +
                    Column(firstControl + 1) + More(controls) + what);
  }
}

// TABs outside the quoted text. EleBBS splits words on them as on blanks
// (wordstr.pas 34), except where it cuts the arguments at a fixed column;
// ProBoard splits on blanks only (QUESTION.CPP adjust_parms 17-49), so the
// word with a TAB in it is no command or no number.
void ScriptChecker::State::Tabs(const CommandForm& form) {
  const std::string at = "a TAB" + Column(firstOutsideTab + 1) + More(outsideTabs);
  BoardSet blanksOnly;
  for (Board board : kBoards) {
    const BoardDescription& d = DescriptionOf(board);
    if (!d.tabSplitsWords) {
      if (d.Reads(form.command) != CommandReading::Ignores) blanksOnly.Add(board);
    } else if (d.CutsAtFixedColumn(form.command)) {
      Issue({board}, at + ": " + std::string(d.name) + " cuts the arguments of " + std::string(form.name) +
                         " at a fixed column, which the TAB shifts; use blanks");
    }
  }
  if (!blanksOnly.Empty())
    Issue(blanksOnly, at + ": ProBoard splits words on blanks only, so it misreads the line (one next to the command's "
                           "name makes it skip the line); use blanks");
}

// EleBBS keeps the answer file's lines until Commit or the script's end,
// at most 100 (qasys.pas 319-329, 1487-1514): a line past them is lost.
void ScriptChecker::State::AnswerFileLine(ScriptCommand command) {
  if (command == ScriptCommand::Commit) {
    answerFileLines = 0;
    return;
  }
  if (command != ScriptCommand::OutputAnswer && command != ScriptCommand::PostInfo) return;
  ++answerFileLines;
  for (Board board : kBoards) {
    const BoardDescription& d = DescriptionOf(board);
    if (d.answerFileLines > 0 && answerFileLines == d.answerFileLines + 1)
      Issue({board}, "the answer file's line " + std::to_string(answerFileLines) +
                         " since the last Commit: " + std::string(d.name) + " keeps " +
                         std::to_string(d.answerFileLines) + " until Commit or the script's end and drops the rest");
  }
}

void ScriptChecker::State::Line(std::string_view text, std::size_t length, const LineMarks& lineMarks) {
  ++line;
  marks = lineMarks;
  outsideTabs = 0;
  if (length > kLongestLine || HasAny(marks.bits, kControlBit)) CheckBytes(text, length);
  // The rest is read as EleBBS reads it, a TAB between words as a blank;
  // Tabs says what the boards that don't make of them.
  std::string untabbed;
  if (outsideTabs > 0) {
    untabbed.assign(text);
    for (std::size_t i = firstOutsideTab; i < untabbed.size(); ++i)
      if (untabbed[i] == '\t' && (marks.firstQuote == std::string_view::npos || i < marks.firstQuote ||
                                  (marks.lastQuote != marks.firstQuote && i > marks.lastQuote)))
        untabbed[i] = ' ';
    text = untabbed;
  }
  std::size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  if (start == text.size() || text[start] == ';') return;
  const std::size_t end = BlankFrom(text, start);
  const std::string_view word = text.substr(start, end - start);
  lastCommandLine = line;
  const CommandForm* form = FindCommandForm(word);
  lastIsQuit = form != nullptr && form->command == ScriptCommand::Quit;
  if (form == nullptr) return Issue(kAll, "unknown command " + Quoted(word));
  if (form->command == ScriptCommand::EleBBSOnly)
    return Issue(kNotLikeEleBBS, "unknown command " + Quoted(word) + ": only EleBBS runs it");
  if (outsideTabs > 0) Tabs(*form);
  AnswerFileLine(form->command);
  if (!runEverywhere[static_cast<std::size_t>(form->command)]) CheckReadings(*form);
  if (form->command != ScriptCommand::Label) CheckCommand(*form, text.substr(end), end);
  if (form->command == ScriptCommand::If || form->command == ScriptCommand::Else ||
      form->command == ScriptCommand::EndIf)
    Blocks(form->command);
}

// A command that a board ignores, or that RemoteAccess doesn't list.
void ScriptChecker::State::CheckReadings(const CommandForm& form) {
  if (form.command == ScriptCommand::Label) return;  // harmless where nothing jumps to it
  for (Board board : kBoards) {
    const BoardDescription& d = DescriptionOf(board);
    const CommandReading reading = d.Reads(form.command);
    if (reading == CommandReading::Ignores)
      Issue({board},
            std::string(d.name) + " ignores " + std::string(form.name) + "; a script that relies on it runs on");
    else if (reading == CommandReading::Unknown)
      Issue({board}, std::string(d.name) + " doesn't list " + std::string(form.name) + " among its commands");
  }
}

void ScriptChecker::State::CheckCommand(const CommandForm& form, std::string_view rest, std::size_t restOffset) {
  using C = ScriptCommand;
  Arguments args;
  SplitArguments(rest, restOffset, marks, args);
  if (args.quoted && !args.closed) {
    // A text that ends the line runs to its end on both boards (qasys.pas
    // 592-596; QUESTION.CPP adjust_parms 45-49), but EleBBS has trimmed the
    // line's blanks (qasys 534) and ProBoard keeps them.
    if (form.command != C::Display && form.command != C::If)
      return Issue(kAll, "the quoted text has no closing double quote");
    if (args.text.ends_with(' '))
      Issue(kNotLikeEleBBS,
            "the quoted text has no closing double quote: EleBBS drops the blanks at its end, ProBoard "
            "keeps them");
  }
  const WordList& words = args.before;
  switch (form.command) {
    case C::Display: {
      if (!args.quoted || !args.before.empty()) return Wrong(form);
      CheckText(args.text, args.textColumn, true);
      // After the text ProBoard reads nothing (QUESTION.CPP case 7 shows
      // param[1]); EleBBS shows the answer its first word names, if it is
      // a number, words being split on blanks, TABs and ";" (qasys.pas
      // 618-624), so "; comment" shows nothing.
      for (std::size_t i = 0; i < args.after.size(); ++i) {
        Word word = args.after[i];
        const std::size_t first = word.text.find_first_not_of(';');
        if (first == std::string_view::npos) continue;
        word.text = word.text.substr(first, word.text.find(';', first) - first);
        word.at += first;
        if (!NumberOf(word.text)) break;
        Issue(kNotLikeEleBBS, "ProBoard drops the answer after a Display text; EleBBS shows it");
        Answer(word, form);
        break;
      }
      return;
    }
    case C::OutputAnswer:
      if (args.quoted ? (!args.before.empty() || args.after.size() != 1) : words.size() != 1) return Wrong(form);
      if (args.quoted) CheckText(args.text, args.textColumn, false);
      return Answer(args.quoted ? args.after[0] : words[0], form);
    case C::If:
      return IfLine(args, form);
    case C::ChangeColor:
      return Colours(args, form);
    case C::SetFlag:
      return Flags(args, form);
    default:
      break;
  }
  // Both boards read nothing after a command without arguments (EleBBS:
  // qasys.pas 849, 951-962, 1361, question.pas 538-544, 933, 1195-1200;
  // ProBoard: QUESTION.CPP cases 3, 4, 6, 17; EndIf is no case at all).
  if (form.argCount == 0) return;
  if (args.quoted && form.command != C::Assign && form.command != C::Exec) return Wrong(form);
  const std::size_t count = args.Count();
  const bool extraAllowed = form.command == C::Ask || form.command == C::GetChoice || form.command == C::Assign ||
                            form.command == C::Exec || form.command == C::MenuCmnd;
  if (count < form.argCount || (count > form.argCount && !extraAllowed)) return Wrong(form);
  CheckWords(form, args);
}

// The commands whose arguments are words, once their number is right.
void ScriptChecker::State::CheckWords(const CommandForm& form, const Arguments& args) {
  using C = ScriptCommand;
  const WordList& words = args.before;
  const std::size_t count = args.Count();
  switch (form.command) {
    case C::Ask:
      AskLength(words[0], form);
      Answer(words[1], form);
      if (words.size() == 3 && EqualsIgnoringCase(words[2].text, "YES"))
        Issue(kNotLikeEleBBS, "\"YES\" turns on word wrap on EleBBS only");
      else if (words.size() > 2)
        Wrong(form);
      return;
    case C::GetChoice:
      Answer(words[1], form);
      if (words.size() == 3 && words[2].text == "NO")
        Issue(kNotLikeEleBBS, "\"NO\" after GetChoice is EleBBS's own");
      else if (words.size() > 2)
        Wrong(form);
      return;
    case C::Assign:
      if (!words.empty()) Answer(words[0], form);
      if (args.quoted) Issue(kElebbs, "EleBBS stores the value with its double quotes");
      return;
    case C::Exec:
    case C::MenuCmnd:
      if (count > form.argCount || args.quoted)
        Issue(kNotLikeEleBBS, "EleBBS passes the rest of the line, ProBoard only its first word");
      return;
    case C::ListAnswer:
      return Answer(words[0], form);
    case C::SetSecurity:
      if (!words[0].text.empty() && words[0].text[0] == '#')
        return Issue(kNotLikeEleBBS, "EleBBS reads " + Quoted(words[0].text) + " as an answer, ProBoard as 0");
      Number(words[0], 0, 65535, "security level", form);
      return;
    case C::Capitalise:
      if (!EqualsIgnoringCase(words[0].text, "ON") && !EqualsIgnoringCase(words[0].text, "OFF"))
        Issue(kAll, Quoted(words[0].text) + " is neither ON nor OFF");
      return;
    default:
      return;
  }
}

void ScriptChecker::State::CheckText(std::string_view text, std::size_t column, bool display) {
  // The line's bits are a cheap first test: a clear bit rules its byte out.
  const auto has = [this](std::uint8_t bit) { return HasAny(marks.bits, bit); };
  constexpr std::size_t npos = std::string_view::npos;
  if (const std::size_t quote = has(kQuoteBit) ? text.find('"') : npos; quote != npos)
    Issue(kAll, "a double quote inside the quoted text" + Column(column + quote) +
                    ": the boards end the text there and read the rest of the line otherwise");
  if (const std::size_t slash = has(kSlashBit) ? text.find('\\') : npos; slash != npos)
    Issue(kElebbs,
          "a backslash in the quoted text" + Column(column + slash) + ": EleBBS drops it (and reads \\\" as a quote)");
  if (!display) return;  // a label goes to the answer file as it is
  if (has(kTickBit)) Backticks(text, column);
  if (const std::size_t tab = has(kControlBit) ? text.find('\t') : npos; tab != npos) {
    // ProBoard's send waits for Enter at a TAB and takes the key (IO.CPP
    // 382-387); EleBBS sends it on.
    BoardSet waits = {Board::RemoteAccess};
    for (Board board : kBoards)
      if (DescriptionOf(board).tab == TextReading::Code) waits.Add(board);
    Issue(waits, "a TAB" + Column(column + tab) +
                     " in the Display text: ProBoard stops there until the caller "
                     "presses Enter, and the key is lost");
  }
  if (const std::size_t ff = has(kByte255Bit) ? text.find('\xFF') : npos; ff != npos)
    Issue(kProBoard, "byte 255" + Column(column + ff) + ": ProBoard never sends it");
  if (has(kBarBit)) InnerBar(text, column);
}

// Backticks in a Display text, as EleBBS reads them (RaduProcessor,
// terminal.pas 526-605): one before a code letter starts a code that eats
// the text up to ":" or the next backtick; "``" shows one backtick and the
// second is read again as a code's start (ParseColorString 658-659), so
// before a character that is no code it shows both. ProBoard shows each as
// it is; RemoteAccess's reading is not known.
void ScriptChecker::State::Backticks(std::string_view text, std::size_t column) {
  for (Board board : kBoards) {
    const BoardDescription& d = DescriptionOf(board);
    if (d.backtickCodes.empty()) continue;
    const std::string name(d.name);
    for (std::size_t tick = text.find('`'); tick != std::string_view::npos; tick = text.find('`', tick + 1)) {
      const std::string_view from = text.substr(tick);
      if (from.starts_with("``")) {
        const std::size_t run = from.find_first_not_of('`');
        const bool code =
            BacktickStartsCode(board, from.substr(run == std::string_view::npos ? from.size() - 1 : run - 1));
        // Before any other character the board shows the backticks as
        // they stand, as ProBoard does: a note for a writer who means one.
        if (code)
          Issue({board}, "\"``\"" + Column(column + tick) + ": " + name +
                             " shows one backtick and reads the second as the start of a colour code");
        else
          Note("\"``\"" + Column(column + tick) + ": " + name +
               " shows both backticks; no spelling gives one for two (" + BoardKeys({board}) + ")");
        break;
      }
      if (BacktickStartsCode(board, from)) {
        Issue({board}, "a backtick in the quoted text" + Column(column + tick) + ": " +
                           (from.size() == 1 ? "at the text's end " + name + " reads what it sends next as a code"
                                             : name + " reads a colour code from there to the next \":\" or backtick"));
        break;
      }
    }
  }
}

// Bars at either end are line ends where the writer put them; one between
// other text splits the text over two rows.
void ScriptChecker::State::InnerBar(std::string_view text, std::size_t column) {
  const std::size_t first = text.find_first_not_of('|');
  const std::size_t last = text.find_last_not_of('|');
  if (first == std::string_view::npos) return;
  const std::size_t bar = text.find('|', first);
  if (bar != std::string_view::npos && bar < last)
    Note("the \"|\"" + Column(column + bar) + " ends the line: the text after it shows on the next row");
}

// The number, when it is one and within low to high.
std::optional<long> ScriptChecker::State::Number(const Word& word, long low, long high, std::string_view what,
                                                 const CommandForm& form) {
  const std::optional<long> value = NumberOf(word.text);
  if (!value) {
    Issue(kAll, Quoted(word.text) + " is not a number: the form is " + std::string(form.form));
    return std::nullopt;
  }
  if (*value >= low && *value <= high) return value;
  Issue(kAll, std::string(what) + " " + Shown(word.text) + " is outside " + std::to_string(low) + " to " +
                  std::to_string(high));
  return std::nullopt;
}

void ScriptChecker::State::Answer(const Word& word, const CommandForm& form) {
  const std::optional<long> value = NumberOf(word.text);
  if (!value) return Issue(kAll, Quoted(word.text) + " is not a number: the form is " + std::string(form.form));
  if (*value >= 1 && *value <= kAnswersEverywhere) return;
  if (*value < 1)
    return Issue(kAll, "answer number " + Shown(word.text) + " is outside every board's answers, which start at 1");
  // Each board's answers, as "RemoteAccess 1.10 reads 1 to 20".
  const auto reads = [](const BoardDescription& d) {
    std::string range = std::string(d.answerSource) + " reads answers " + std::to_string(d.firstAnswer) + " to " +
                        std::to_string(d.lastAnswer);
    if (d.smallerBuildLastAnswer > 0)
      range += " (its " + std::string(d.smallerBuild) + " " + std::to_string(d.firstAnswer) + " to " +
               std::to_string(d.smallerBuildLastAnswer) + ")";
    return range;
  };
  if (std::none_of(kBoards.begin(), kBoards.end(), [&](Board b) { return *value <= DescriptionOf(b).lastAnswer; })) {
    std::string all;
    for (Board board : kBoards) {
      const BoardDescription& d = DescriptionOf(board);
      all += (all.empty() ? " (" : ", ") + std::string(d.answerSource) + (all.empty() ? " reads " : " ") +
             std::to_string(d.firstAnswer) + " to " + std::to_string(d.lastAnswer);
      if (d.smallerBuildLastAnswer > 0)
        all += " (its " + std::string(d.smallerBuild) + " " + std::to_string(d.smallerBuildLastAnswer) + ")";
      if (d.outOfRange == OutOfRange::OverwritesMemory) all += " and overwrites its memory past them";
    }
    return Issue(kAll, "answer number " + Shown(word.text) + " is past every board's answers" + all + ")");
  }
  for (Board board : kBoards) {
    const BoardDescription& d = DescriptionOf(board);
    if (*value >= d.firstAnswer && *value <= d.lastAnswer) {
      // The build with fewer answers ignores it; the other reads it.
      if (d.smallerBuildLastAnswer > 0 && *value > d.smallerBuildLastAnswer)
        Note(std::string(d.name) + "'s " + std::string(d.smallerBuild) + " reads answers " +
             std::to_string(d.firstAnswer) + " to " + std::to_string(d.smallerBuildLastAnswer) + " only and ignores " +
             Shown(word.text) + "; its " + std::string(d.largerBuild) + " reads " + std::to_string(d.firstAnswer) +
             " to " + std::to_string(d.lastAnswer) + " (" + BoardKeys({board}) + ")");
      continue;
    }
    std::string message = reads(d) + " only";
    if (d.outOfRange == OutOfRange::OverwritesMemory) message += "; " + Shown(word.text) + " overwrites its memory";
    if (d.outOfRange == OutOfRange::Ignored) message += "; " + Shown(word.text) + " is ignored";
    Issue({board}, message);
  }
}

void ScriptChecker::State::AskLength(const Word& word, const CommandForm& form) {
  const std::optional<long> length = Number(word, 0, kLongestAsk, "Ask length", form);
  if (!length) return;
  for (Board board : kBoards) {
    const BoardDescription& d = DescriptionOf(board);
    if (*length <= d.longestAsk) continue;
    Issue({board}, std::string(d.name) + " reads an answer into an " + std::to_string(d.askBuffer) +
                       "-byte buffer; a length over " + std::to_string(d.longestAsk) + " overwrites its memory");
  }
}

void ScriptChecker::State::Colours(const Arguments& args, const CommandForm& form) {
  // One number is read as on black: EleBBS sends "`B0:" for the missing
  // background (question.pas 497-507), ProBoard reads one number anyway
  // (QUESTION.CPP case 1).
  if (args.quoted || args.before.empty() || args.before.size() > 2) return Wrong(form);
  const std::optional<long> fore = Number(args.before[0], 0, 255, "colour", form);
  const std::optional<long> back = args.before.size() == 2 ? Number(args.before[1], 0, 255, "colour", form) : 0;
  if (!fore || !back) return;
  const auto background = static_cast<int>(*back);
  for (Board board : kBoards) {
    const BoardDescription& d = DescriptionOf(board);
    if (d.blinkingBackground < 0 || *fore < 16) continue;
    const int steady = static_cast<int>(*fore % 16);
    Issue({board}, std::string(d.name) + " takes colour " + std::to_string(*fore) + " modulo 16, as " +
                       std::to_string(steady) + ", steady: the blink is lost (ChangeColor " + std::to_string(steady) +
                       " " + std::to_string((background & 7) + d.blinkingBackground) + " blinks)");
  }
  // ProBoard's own colour numbers are its reading, not a misreading: a
  // script for it is written in them.
  if (background != 0)
    Issue(kProBoard, "ProBoard reads one number; the background " + std::to_string(background) + " is ignored");
}

void ScriptChecker::State::Flags(const Arguments& args, const CommandForm& form) {
  if (args.quoted || args.before.size() < 2 || args.before.size() % 2 != 0) return Wrong(form);
  if (args.before.size() > 2) {
    std::string readers;
    for (Board board : kBoards)
      if (DescriptionOf(board).setFlagReadsOnePair)
        readers += (readers.empty() ? "" : " and ") + std::string(DescriptionOf(board).name);
    Issue(kAll, "several flags on one line: " + readers + " set only the first");
  }
  for (std::size_t i = 0; i < args.before.size(); i += 2) {
    const std::string_view flag = args.before[i].text;
    const char letter = flag.empty() ? '\0' : flag[0];
    const bool ok = flag.size() == 2 && ((letter >= 'A' && letter <= 'D') || (letter >= 'a' && letter <= 'd')) &&
                    flag[1] >= '1' && flag[1] <= '8';
    if (!ok) Issue(kAll, "flag " + Quoted(flag) + " is not one of A1 to D8");
    const std::string_view action = args.before[i + 1].text;
    if (!EqualsIgnoringCase(action, "ON") && !EqualsIgnoringCase(action, "OFF"))
      Issue(kAll, Quoted(action) + " is neither ON nor OFF");
  }
}

void ScriptChecker::State::IfLine(const Arguments& args, const CommandForm& form) {
  static constexpr std::string_view kEleBBSOperators[] = {"<>", "<", ">", "<=", "=<", ">=", "=>", "IN", "NIN"};
  const WordList& words = args.before;
  if (words.size() < 2 || (args.quoted ? !args.after.empty() : words.size() < 3)) return Wrong(form);
  Word answer = words[0];
  if (answer.text.ends_with('~')) {
    answer.text.remove_suffix(1);
    Issue(kNotLikeEleBBS, "\"~\" makes the test numeric on EleBBS only");
  }
  Answer(answer, form);
  const std::string_view op = words[1].text;
  if (op != "=" && op != "==") {
    const bool eleBBS = std::any_of(std::begin(kEleBBSOperators), std::end(kEleBBSOperators),
                                    [op](std::string_view o) { return EqualsIgnoringCase(o, op); });
    Issue(eleBBS ? kNotLikeEleBBS : kAll, Quoted(op) + " where \"=\" belongs: " +
                                              (eleBBS ? std::string("ProBoard ignores the operator and tests equality")
                                                      : "the form is " + std::string(form.form)));
  }
  if (args.quoted) {
    if (words.size() != 2) return Wrong(form);
    // EleBBS takes the first word after the number, up to a blank, as the
    // operator (qasys.pas 363), so '="Y"' is one unknown operator and the
    // test is false; ProBoard's third word is then empty (QUESTION.CPP
    // adjust_parms 17-49, case 9).
    if (words[1].at + words[1].text.size() + 2 == args.textColumn)
      Issue(kAll, "no blank between " + Quoted(op) +
                      " and the quoted text: EleBBS reads them as one operator, which "
                      "is never true, and ProBoard compares with an empty text");
    return CheckText(args.text, args.textColumn, false);
  }
  const std::string_view value = words[2].text;
  if (value[0] == '#' || value[0] == '%')
    Issue(kNotLikeEleBBS,
          "EleBBS compares with answer " + Shown(value.substr(1)) + ", ProBoard with the text " + Quoted(value));
  else if (words.size() > 3)
    Issue(kNotLikeEleBBS, "EleBBS compares with the rest of the line, ProBoard with its first word");
}

// If, Else and EndIf: the blocks they make, and how deep they go.
void ScriptChecker::State::Blocks(ScriptCommand command) {
  switch (command) {
    case ScriptCommand::If:
      if (ifDepth > 0)
        Issue(kNotLikeEleBBS, "an If inside an If: ProBoard ends the skip of a false If at the first EndIf");
      if (ifDepth == 120) Issue(kElebbs, "EleBBS nests Ifs 120 deep at most");
      if (openIfs.size() < kTrackedIfs) openIfs.push_back(line);
      ++ifDepth;
      return;
    case ScriptCommand::Else:
      if (ifDepth == 0) Issue(kAll, "Else without If");
      return;
    case ScriptCommand::EndIf:
      // A stray EndIf does nothing: EleBBS finds its If stack empty
      // (qasys.pas 951-962), ProBoard has no case for it.
      if (ifDepth == 0) return;
      if (ifDepth-- <= openIfs.size()) openIfs.pop_back();
      return;
    default:
      return;
  }
}

void ScriptChecker::State::Finish() {
  if (!pending.empty() || pendingLength > 0) {
    Line(pending, pendingLength, MarksOf(pending));
    pending.clear();
    pendingLength = 0;
  }
  const int lines = line;
  for (int ifLine : openIfs) {
    line = ifLine;
    Issue(kAll, "If without EndIf");
  }
  if (!lastIsQuit) {
    line = lastCommandLine > 0 ? lastCommandLine : (lines == 0 ? 1 : lines);
    Issue(kAll, "the script doesn't end with Quit");
  }
  line = lines;
}

ScriptChecker::ScriptChecker(BoardSet boards, FindingSink sink) : state_(std::make_unique<State>()) {
  state_->boards = boards.Empty() ? BoardSet{Board::RemoteAccess} : boards;
  state_->sink = std::move(sink);
  state_->pending.reserve(kKeptLine);
}

ScriptChecker::~ScriptChecker() = default;

// Checks the whole lines at the front of the bytes where they lie, finding
// line ends and marked bytes 16 at a time, and returns how many bytes they
// took. It stops before a line whose end is not in the bytes or that is
// longer than kKeptLine: Feed gathers those.
std::size_t ScriptChecker::State::WholeLines(std::string_view bytes) {
  std::size_t start = 0;  // of the line being scanned
  ScanState scan;
  for (std::size_t i = 0; i < bytes.size() && i <= start + kKeptLine; i += 16) {
    const char* block = bytes.data() + i;
    std::array<char, 16> last;  // the last bytes, filled up with blanks
    if (i + 16 > bytes.size()) {
      last.fill(' ');
      std::memcpy(last.data(), block, bytes.size() - i);
      block = last.data();
    }
    for (unsigned marks = MarkedBytes(block); marks != 0; marks &= marks - 1) {
      const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(marks));
      if (bytes[at] != '\n') {
        scan.Byte(bytes[at], at - start);
        continue;
      }
      if (at - start > kKeptLine) return start;
      std::string_view text = bytes.substr(start, at - start);
      const LineMarks lineMarks = scan.Marks(text);
      if (text.ends_with('\r')) text.remove_suffix(1);
      Line(text, text.size(), lineMarks);
      start = at + 1;
      scan = {};
    }
  }
  return start;
}

void ScriptChecker::Feed(std::string_view bytes) {
  State& s = *state_;
  while (!bytes.empty()) {
    if (s.pendingLength == 0) {
      bytes.remove_prefix(s.WholeLines(bytes));
      if (bytes.empty()) return;
    }
    const std::size_t lf = bytes.find('\n');
    const std::string_view piece = bytes.substr(0, lf);
    const std::size_t room = kKeptLine - std::min(kKeptLine, s.pending.size());
    s.pending.append(piece.substr(0, room));
    s.pendingLength += piece.size();
    if (!piece.empty()) s.lastByte = piece.back();
    if (lf == std::string_view::npos) return;
    bytes.remove_prefix(lf + 1);
    std::string_view text = s.pending;
    std::size_t length = s.pendingLength;
    if (length > 0 && s.lastByte == '\r') {  // a CR before the LF belongs to the line end
      if (text.size() == length) text.remove_suffix(1);
      --length;
    }
    s.Line(text, length, MarksOf(text));
    s.pending.clear();
    s.pendingLength = 0;
    s.lastByte = 0;
  }
}

void ScriptChecker::Finish() { state_->Finish(); }

namespace {

// Where the content ends: before the first Ctrl-Z of the run of Ctrl-Z, CR
// and LF bytes that ends the file, so a DOS end-of-file mark is no finding.
std::size_t ContentEnd(std::string_view bytes) {
  const std::size_t lastText = bytes.find_last_not_of("\x1a\r\n");
  const std::size_t tailStart = lastText == std::string_view::npos ? 0 : lastText + 1;
  const std::size_t mark = bytes.find('\x1a', tailStart);
  return mark == std::string_view::npos ? bytes.size() : mark;
}

// Holds back the bytes that may be a DOS end-of-file mark after the last
// line: a run of Ctrl-Z, CR and LF bytes from its first Ctrl-Z. When the
// input ends, the run is left out; when another byte follows, it is fed as
// content. A run longer than kLongestMark is content.
class EndMarkFilter {
 public:
  explicit EndMarkFilter(ScriptChecker& checker) : checker_(checker) {}
  void Feed(std::string_view bytes) {
    while (!bytes.empty()) {
      if (held_.empty()) {
        const std::size_t mark = bytes.find('\x1a');
        checker_.Feed(bytes.substr(0, mark));
        if (mark == std::string_view::npos) return;
        bytes.remove_prefix(mark);
      }
      const std::size_t other = bytes.find_first_not_of("\x1a\r\n");
      held_.append(bytes.substr(0, other));
      if (other == std::string_view::npos && held_.size() <= kLongestMark) return;
      checker_.Feed(held_);  // content after all
      held_.clear();
      bytes.remove_prefix(other == std::string_view::npos ? bytes.size() : other);
    }
  }

 private:
  static constexpr std::size_t kLongestMark = 1 << 16;
  ScriptChecker& checker_;
  std::string held_;
};

}  // namespace

std::vector<ScriptFinding> CheckScript(std::string_view bytes, BoardSet boards) {
  std::vector<ScriptFinding> findings;
  ScriptChecker checker(boards, [&findings](const ScriptFinding& f) { findings.push_back(f); });
  checker.Feed(bytes.substr(0, ContentEnd(bytes)));
  checker.Finish();
  std::stable_sort(findings.begin(), findings.end(),
                   [](const ScriptFinding& a, const ScriptFinding& b) { return a.line < b.line; });
  return findings;
}

std::string FormatFinding(std::string_view fileName, const ScriptFinding& finding) {
  return std::string(fileName) + ":" + std::to_string(finding.line) + ": " +
         (finding.severity == FindingSeverity::Error ? "error: " : "note: ") + finding.message;
}

Result<> CheckScriptFile(const std::string& path, BoardSet boards, const FindingSink& sink) {
  Result<InputStream> opened = OpenInputStream(path);
  if (!opened) return opened.error();
  InputStream& in = *opened;
  ScriptChecker checker(boards, sink);
  EndMarkFilter filter(checker);
  filter.Feed(in.first);
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t got = ::read(in.fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      CloseInputStream(in);
      return Error{error, std::strerror(error)};
    }
    if (got == 0) break;
    filter.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
  }
  CloseInputStream(in);
  checker.Finish();
  return {};
}
