#include "boards/board_model.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "text/dos_colour.h"

namespace {

using R = CommandReading;
using C = ScriptCommand;
using A = ArgShape;

// A command table row: what each board does, by ScriptCommand.
constexpr std::array<CommandReading, 25> Readings(std::initializer_list<std::pair<ScriptCommand, CommandReading>> rows,
                                                  CommandReading rest) {
  std::array<CommandReading, 25> readings{};
  for (auto& r : readings) r = rest;
  for (const auto& [command, reading] : rows) readings[static_cast<std::size_t>(command)] = reading;
  return readings;
}

// RemoteAccess 2.x lists 22 commands (labels go with Goto); Else and
// EleBBS's own commands are not among them.
// clang-format off
constexpr std::array<CommandReading, 25> kRemoteAccessCommands =
    Readings({{C::Else, R::Unknown}, {C::EleBBSOnly, R::Unknown}}, R::Runs);
constexpr std::array<CommandReading, 25> kEleBBSCommands = Readings({}, R::Runs);
// ProBoard knows exactly 18 names.
constexpr std::array<CommandReading, 25> kProBoardCommands =
    Readings({{C::Assign, R::Ignores}, {C::Commit, R::Ignores}, {C::DefineOutput, R::Ignores}, {C::Else, R::Ignores},
              {C::Goto, R::Ignores}, {C::Label, R::Ignores}, {C::EleBBSOnly, R::Ignores}},
             R::Runs);

constexpr std::uint32_t CommandMask(std::initializer_list<ScriptCommand> commands) {
  std::uint32_t mask = 0;
  for (ScriptCommand c : commands) mask |= 1u << static_cast<unsigned>(c);
  return mask;
}

constexpr std::array<BoardDescription, 3> kDescriptions = {{
    {.board = Board::RemoteAccess, .key = "ra", .name = "RemoteAccess",
     .firstAnswer = 1, .lastAnswer = 20, .outOfRange = OutOfRange::Unknown, .answerSource = "RemoteAccess 1.10",
     .longestAsk = 255, .askBuffer = 0, .longestLine = 0,
     .ifReadsOperator = true, .ifNests = true, .deepestIf = 0,
     .quotedTextHasEscapes = false, .bar = TextReading::LineEnd, .barInLabel = TextReading::Unknown,
     .backslash = TextReading::Unknown, .backtick = TextReading::Unknown, .byte255 = TextReading::Unknown,
     .tab = TextReading::Unknown, .displayAppendsAnswer = false, .restOfLineArguments = false,
     .colourOrder = ColourOrder::Dos, .changeColorBackground = true,
     .colourAfterClearScreen = -1, .colourAfterAsk = -1, .askDropsColour = false,
     .mostQuestions = 20, .mostChoiceKeys = 9, .writesElse = false, .writesNestedIf = false,
     .waitEnterEndsLine = false,
     .commands = kRemoteAccessCommands},
    {.board = Board::EleBBS, .key = "elebbs", .name = "EleBBS",
     .firstAnswer = 1, .lastAnswer = 100, .outOfRange = OutOfRange::Ignored, .answerSource = "EleBBS",
     .longestAsk = 255, .askBuffer = 0, .longestLine = 255,
     .ifReadsOperator = true, .ifNests = true, .deepestIf = 120,
     .quotedTextHasEscapes = true, .bar = TextReading::LineEnd, .barInLabel = TextReading::Literal,
     .backslash = TextReading::Removed, .backtick = TextReading::Code, .byte255 = TextReading::Literal,
     .tab = TextReading::Literal, .displayAppendsAnswer = true, .restOfLineArguments = true,
     .colourOrder = ColourOrder::Dos, .changeColorBackground = true,
     .colourAfterClearScreen = 3, .colourAfterAsk = -1, .askDropsColour = true,
     .mostQuestions = 50, .mostChoiceKeys = 36, .writesElse = true, .writesNestedIf = true,
     .waitEnterEndsLine = false,
     .commands = kEleBBSCommands,
     // qasys.pas 36-41: QAMaxAnswers is 50 under MSDOS, 100 elsewhere.
     .smallerBuildLastAnswer = 50, .smallerBuild = "DOS build", .largerBuild = "32-bit build",
     // qasys.pas 42 QAMaxOutput = 100; AddStr (319-329) drops a line past
     // it; QuesCommit (1487-1514) writes them out and starts again.
     .answerFileLines = 100,
     // terminal.pas 485-486 RaduParams. A backtick before another shows
     // as one and the second is read again (592-595, ParseColorString
     // 658-659): in a run only the last can start a code.
     .backtickCodes = "ABCDEFGHLXYSU",
     // wordstr.pas 34: DefExtractWord = [#09, #32, ';'].
     .tabSplitsWords = true,
     // Copy(CommandStr, <length of the name> + 1, ...) and Trim, which
     // trims blanks only: Display (qasys.pas 936), If (343), Assign (752),
     // Exec (question.pas 627), MenuCmnd (907); a label must start the
     // trimmed line with ":" and ends at a blank (FindLabel, qasys 281-292).
     .fixedColumnCommands = CommandMask({C::Display, C::If, C::Assign, C::Exec, C::MenuCmnd, C::Label}),
     // question.pas 1019-1029: words 1 and 2 go to RaSetFlags/RaReSetFlags.
     .setFlagReadsOnePair = true,
     // question.pas 503: `F<fg>:`B<bg>:; colors.pas 103-114 MakeAttr cuts
     // to a byte and `B keeps the foreground's low four bits; avatar.pas
     // 551-574 AnsiColor sends blink for a background over 7.
     .blinkingBackground = 8,
     // lineed.pas LineEdit 365-367: ShowLen := Min(78 - StartPos, InputLen),
     // StartPos the column before the field; ScrollToRight 330-340 and
     // ScrollToLeft 342-353 at the loop's top (376-381).
     .scrollingFieldLastColumn = 78},
    {.board = Board::ProBoard, .key = "proboard", .name = "ProBoard",
     .firstAnswer = 1, .lastAnswer = 30, .outOfRange = OutOfRange::OverwritesMemory, .answerSource = "ProBoard",
     .longestAsk = 79, .askBuffer = 80, .longestLine = 299,
     .ifReadsOperator = false, .ifNests = false, .deepestIf = 0,
     .quotedTextHasEscapes = false, .bar = TextReading::LineEnd, .barInLabel = TextReading::Literal,
     .backslash = TextReading::Literal, .backtick = TextReading::Literal, .byte255 = TextReading::Removed,
     .tab = TextReading::Code, .displayAppendsAnswer = false, .restOfLineArguments = false,
     .colourOrder = ColourOrder::AnsiBright, .changeColorBackground = false,
     .colourAfterClearScreen = 15, .colourAfterAsk = -1, .askDropsColour = false,
     .mostQuestions = 30, .mostChoiceKeys = 36, .writesElse = false, .writesNestedIf = false,
     .waitEnterEndsLine = true,
     .commands = kProBoardCommands,
     // QUESTION.CPP case 5 reads param[1] and param[2] only.
     .setFlagReadsOnePair = true,
     // IO.CPP 846-858 drawfield: max blanks, then ESC[<max>D.
     .longFieldStartsNextRow = true},
}};

constexpr A kNone = A::Word;  // filler for unused argument places

constexpr std::array<CommandForm, 24> kForms = {{
    {C::Ask, "Ask", "Ask LENGTH ANSWER", {A::Length, A::Answer, kNone}, 2},
    {C::Assign, "Assign", "Assign ANSWER VALUE", {A::Answer, A::Anything, kNone}, 2},
    {C::Capitalise, "Capitalise", "Capitalise ON|OFF", {A::OnOff, kNone, kNone}, 1},
    {C::ChangeColor, "ChangeColor", "ChangeColor FOREGROUND BACKGROUND", {A::Colour, A::Colour, kNone}, 2},
    {C::ClearScreen, "ClearScreen", "ClearScreen", {kNone, kNone, kNone}, 0},
    {C::Commit, "Commit", "Commit", {kNone, kNone, kNone}, 0},
    {C::DefineOutput, "DefineOutput", "DefineOutput FILE", {A::Word, kNone, kNone}, 1},
    {C::Display, "Display", "Display \"TEXT\"", {A::Text, kNone, kNone}, 1},
    {C::DisplayFile, "DisplayFile", "DisplayFile NAME", {A::Word, kNone, kNone}, 1},
    {C::Else, "Else", "Else", {kNone, kNone, kNone}, 0},
    {C::EndIf, "EndIf", "EndIf", {kNone, kNone, kNone}, 0},
    {C::Exec, "Exec", "Exec COMMAND", {A::Word, kNone, kNone}, 1},
    {C::GetChoice, "GetChoice", "GetChoice LETTERS ANSWER", {A::Choices, A::Answer, kNone}, 2},
    {C::Goto, "Goto", "Goto LABEL", {A::Word, kNone, kNone}, 1},
    {C::If, "If", "If ANSWER = \"TEXT\"", {A::Answer, A::Operator, A::Value}, 3},
    {C::ListAnswer, "ListAnswer", "ListAnswer ANSWER", {A::Answer, kNone, kNone}, 1},
    {C::MenuCmnd, "MenuCmnd", "MenuCmnd TYPE DATA", {A::Word, A::Word, kNone}, 2},
    {C::OutputAnswer, "OutputAnswer", "OutputAnswer \"LABEL\" ANSWER", {A::Label, A::Answer, kNone}, 2},
    {C::PostInfo, "PostInfo", "PostInfo", {kNone, kNone, kNone}, 0},
    {C::Quit, "Quit", "Quit", {kNone, kNone, kNone}, 0},
    {C::SetFlag, "SetFlag", "SetFlag FLAG ON|OFF", {A::Flag, A::OnOff, kNone}, 2},
    {C::SetSecurity, "SetSecurity", "SetSecurity LEVEL", {A::Security, kNone, kNone}, 1},
    {C::WaitEnter, "WaitEnter", "WaitEnter", {kNone, kNone, kNone}, 0},
    {C::Label, ":", ":LABEL", {kNone, kNone, kNone}, 0},
}};

constexpr CommandForm kEleBBSOnlyForm = {C::EleBBSOnly, "", "", {kNone, kNone, kNone}, 0};
// EleBBS accepts MENUCMD beside MenuCmnd; matching ignores case, so the
// one name covers both.
constexpr std::string_view kEleBBSOnly[] = {
    "Ascii", "Beep", "Break", "Calc", "Concat", "Dec", "Delimit", "ExtractWord", "FileExist", "FileDelete",
    "FileOpen", "FileRead", "FileWrite", "FileClose", "FileResult", "GetRecordInfo", "GetBBSOS", "GetVolumeLabel",
    "GetEnv", "GetParameter", "Gosub", "Return", "IncludeQA", "Inc", "Length", "LowerCase", "Ord", "Random",
    "RawDisplay", "SetResult", "SubString", "SubStringVar", "UpperCase", "While", "EndWhile", "Yield",
    "Cfg_FileOpen", "Cfg_FileError", "Cfg_FileSeek", "Cfg_FileGetInfo", "Cfg_FileSetInfo", "Cfg_FileRead",
    "Cfg_FileWrite", "Cfg_FileClose", "Cursor", "ConvertArea", "Delay", "DeleteMsg", "DisplayLocal", "DoContinue",
    "EmulateInput", "EmulateVar", "EmulateSysInput", "EmulateSysVar", "GetArrowKey", "GetSystemName", "GetTelnet",
    "GetRawKey", "GetGraph", "GetFlag", "GetXY", "KeyPress", "PushX", "PushY", "PushColor", "PopX", "PopY",
    "PopColor", "PageMode", "SetComment", "SetOLM", "SetChatReason", "SetChatWanted", "SetTime", "SetX", "SetY",
    "SetStatusBar", "SetUserVar", "SetEditor", "SetResultVar", "SetUserOn", "WasSysopKey",
};
// clang-format on

// Every line of a script is looked up, so the names go in buckets by their
// first letter and length, built at compile time; a bucket keeps the order
// above (the forms, MENUCMD, EleBBS's own).
constexpr std::size_t kLongestName = 15;
constexpr std::size_t kNameCount = kForms.size() - 1 + 1 + std::size(kEleBBSOnly);
constexpr std::size_t kBuckets = 32 * (kLongestName + 1);
constexpr std::size_t NameBucket(char first, std::size_t size) {
  return static_cast<std::size_t>(UpperAscii(first) & 31) * (kLongestName + 1) + size;
}

// A name compared a word at a time: its first and last 8 bytes (4 when
// shorter, each byte when shorter still; they overlap in the middle). The
// fold has 0x20 on each letter, so that a byte OR its fold matches either
// case of the letter and nothing else.
struct NameKey {
  std::uint64_t head = 0, tail = 0;
};
// n bytes (at most 8) as one number, the same in a constant and at run time.
constexpr std::uint64_t Bytes(const char* p, std::size_t n) {
  std::array<char, 8> bytes{};
  if (std::is_constant_evaluated())
    std::copy_n(p, n, bytes.begin());
  else
    std::memcpy(bytes.data(), p, n);
  return std::bit_cast<std::uint64_t>(bytes);
}
constexpr NameKey KeyOf(const char* p, std::size_t n) {
  if (n >= 8) return {Bytes(p, 8), Bytes(p + n - 8, 8)};
  if (n >= 4) return {Bytes(p, 4), Bytes(p + n - 4, 4)};
  const std::array<char, 3> ends = {p[0], p[n / 2], p[n - 1]};
  return {Bytes(ends.data(), 3), 0};
}

struct NameEntry {
  NameKey lower, fold;
  const CommandForm* form = nullptr;
};
constexpr NameEntry EntryOf(std::string_view name, const CommandForm* form) {
  std::array<char, kLongestName> lower{}, fold{};
  for (std::size_t i = 0; i < name.size(); ++i) {
    const bool letter = UpperAscii(name[i]) >= 'A' && UpperAscii(name[i]) <= 'Z';
    fold[i] = letter ? 0x20 : 0;
    lower[i] = static_cast<char>(name[i] | fold[i]);
  }
  return {KeyOf(lower.data(), name.size()), KeyOf(fold.data(), name.size()), form};
}

struct NameTable {
  std::array<NameEntry, kNameCount> entries{};
  std::array<std::uint8_t, kBuckets + 1> start{};  // bucket b holds entries start[b] to start[b + 1]
};

constexpr NameTable kNameTable = [] {
  std::array<std::pair<std::string_view, const CommandForm*>, kNameCount> names{};
  std::size_t count = 0;
  for (const CommandForm& form : kForms)
    if (form.command != C::Label) names[count++] = {form.name, &form};
  for (const CommandForm& form : kForms)
    if (form.command == C::MenuCmnd) names[count++] = {"MENUCMD", &form};
  for (std::string_view name : kEleBBSOnly) names[count++] = {name, &kEleBBSOnlyForm};
  NameTable table;
  std::array<std::size_t, kBuckets + 1> filled{};
  for (const auto& [name, form] : names) ++filled[NameBucket(name.front(), name.size()) + 1];
  for (std::size_t b = 1; b <= kBuckets; ++b) filled[b] += filled[b - 1];
  for (std::size_t b = 0; b <= kBuckets; ++b) table.start[b] = static_cast<std::uint8_t>(filled[b]);
  for (const auto& [name, form] : names)
    table.entries[filled[NameBucket(name.front(), name.size())]++] = EntryOf(name, form);
  return table;
}();

}  // namespace

const BoardDescription& DescriptionOf(Board board) { return kDescriptions[static_cast<std::size_t>(board)]; }

Result<BoardSet> ParseBoardList(std::string_view list, bool oneBoard) {
  const std::string taken = oneBoard ? " (ra, elebbs or proboard)" : " (ra, elebbs, proboard or all)";
  BoardSet set;
  while (true) {
    const std::size_t comma = list.find(',');
    const std::string_view name = list.substr(0, comma);
    bool found = name == "all";
    if (found) set = set | BoardSet::All();
    for (const BoardDescription& d : kDescriptions)
      if (name == d.key) {
        set.Add(d.board);
        found = true;
      }
    if (!found)
      return Error{0, name.empty() ? std::string("--board needs a board name") + taken
                                   : std::string("unknown board '") + std::string(name) + "'" + taken};
    if (comma == std::string_view::npos) return set;
    list.remove_prefix(comma + 1);
  }
}

std::string BoardKeys(BoardSet boards) {
  std::string keys;
  for (const BoardDescription& d : kDescriptions) {
    if (!boards.Has(d.board)) continue;
    if (!keys.empty()) keys += ", ";
    keys += d.key;
  }
  return keys;
}

const CommandForm* FindCommandForm(std::string_view word) {
  if (word.empty()) return nullptr;
  if (word.front() == ':') return &FormOf(C::Label);
  if (word.size() > kLongestName) return nullptr;
  const std::size_t bucket = NameBucket(word.front(), word.size());
  const NameKey key = KeyOf(word.data(), word.size());
  for (std::size_t i = kNameTable.start[bucket]; i < kNameTable.start[bucket + 1]; ++i) {
    const NameEntry& e = kNameTable.entries[i];
    if ((key.head | e.fold.head) == e.lower.head && (key.tail | e.fold.tail) == e.lower.tail) return e.form;
  }
  return nullptr;
}

const CommandForm& FormOf(ScriptCommand command) {
  for (const CommandForm& form : kForms)
    if (form.command == command) return form;
  return kEleBBSOnlyForm;
}

std::uint8_t ShownAttribute(Board board, int foreground, int background) {
  switch (DescriptionOf(board).colourOrder) {
    case ColourOrder::AnsiBright:
      return static_cast<std::uint8_t>((foreground & 0x80) | 8 | DosFromAnsi(foreground));
    case ColourOrder::Dos:
      break;
  }
  if (board == Board::EleBBS) return static_cast<std::uint8_t>(((background & 15) << 4) | (foreground & 15));
  return static_cast<std::uint8_t>((background << 4) | foreground);
}

int ProBoardColourFor(int dosForeground) { return AnsiFromDos(dosForeground); }

int BoardColourNumber(Board board, int dosColour) {
  if (DescriptionOf(board).colourOrder == ColourOrder::AnsiBright) return ProBoardColourFor(dosColour);
  return dosColour;
}

ColourArguments BoardColourArguments(Board board, int dosColour) {
  const int blinking = DescriptionOf(board).blinkingBackground;
  if (blinking >= 0 && dosColour >= 16) return {dosColour % 16, blinking};
  return {BoardColourNumber(board, dosColour), 0};
}

std::uint8_t ShownColourAttribute(Board board, int dosColour) {
  const ColourArguments args = BoardColourArguments(board, dosColour);
  if (args.background == 0) return ShownTextAttribute(board, args.foreground);
  return ShownAttribute(board, args.foreground, args.background);
}

bool BacktickStartsCode(Board board, std::string_view text) {
  const std::string_view codes = DescriptionOf(board).backtickCodes;
  if (codes.empty() || text.empty() || text.front() != '`') return false;
  return text.size() == 1 || codes.find(UpperAscii(text[1])) != std::string_view::npos;
}

std::uint8_t ShownTextAttribute(Board board, int colourNumber) {
  if (board == Board::RemoteAccess) {
    const int colour = colourNumber & 255;
    return static_cast<std::uint8_t>(colour >= 16 ? colour % 16 + 128 : colour);
  }
  return ShownAttribute(board, colourNumber, 0);
}

int DosColourOf(Board board, int colourNumber) {
  const BoardDescription& d = DescriptionOf(board);
  // On black, a board that blinks through the background shows the
  // foreground modulo 16, steady.
  if (d.colourOrder == ColourOrder::AnsiBright || d.blinkingBackground >= 0)
    return ShownAttribute(board, colourNumber, 0) & 15;
  return colourNumber;
}

std::optional<long> BoardNumber(std::string_view word) {
  const bool negative = !word.empty() && word.front() == '-';
  if (negative) word.remove_prefix(1);
  if (word.empty() || word.front() < '0' || word.front() > '9') return std::nullopt;
  long value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (end != word.data() + word.size()) return std::nullopt;
  if (error == std::errc::result_out_of_range) value = std::numeric_limits<long>::max();
  return negative ? -value : value;
}
