#pragma once
// Core layer (boards/): may include core headers only (text/, files/, config/, questionnaire/, script/, boards/).
// The questionnaire language as each board reads it: RemoteAccess (1.10 and
// 2.x; the boards the scripts are written for), EleBBS and ProBoard. One
// description per board, as data: the commands it runs, the argument forms,
// its limits and how it shows text and colours. The checker, the script
// importer, Save and the preview read it; none of them asks "which board"
// in code of its own. Pure: no screen, no globals, no files.
//
// RemoteAccess's own documentation covers only a part of the language (the
// command list, Ask, Capitalise, ChangeColor and answers 1 to 20). Where it
// is silent the description says Unknown, and the checker holds a script
// for RemoteAccess to the form that EleBBS and ProBoard, the two boards
// whose code is known, read alike.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text/ascii_case.h"
#include "text/result.h"

enum class Board : std::uint8_t { RemoteAccess, EleBBS, ProBoard };
inline constexpr std::array<Board, 3> kBoards = {Board::RemoteAccess, Board::EleBBS, Board::ProBoard};

// A set of boards, for --board and for the boards a finding is about.
class BoardSet {
 public:
  constexpr BoardSet() = default;
  constexpr BoardSet(std::initializer_list<Board> boards) {
    for (Board b : boards) Add(b);
  }
  static constexpr BoardSet All() { return {Board::RemoteAccess, Board::EleBBS, Board::ProBoard}; }
  constexpr void Add(Board b) { bits_ = static_cast<std::uint8_t>(bits_ | Bit(b)); }
  constexpr bool Has(Board b) const { return (bits_ & Bit(b)) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr BoardSet operator&(BoardSet o) const { return FromBits(bits_ & o.bits_); }
  constexpr BoardSet operator|(BoardSet o) const { return FromBits(bits_ | o.bits_); }
  constexpr BoardSet Without(BoardSet o) const { return FromBits(bits_ & ~o.bits_); }
  constexpr bool operator==(const BoardSet&) const = default;

 private:
  static constexpr std::uint8_t Bit(Board b) { return static_cast<std::uint8_t>(1u << static_cast<unsigned>(b)); }
  static constexpr BoardSet FromBits(unsigned bits) {
    BoardSet s;
    s.bits_ = static_cast<std::uint8_t>(bits & 7u);
    return s;
  }
  std::uint8_t bits_ = 0;
};

// Every command any of the three boards runs, and the label line ":NAME".
enum class ScriptCommand : std::uint8_t {
  Ask,
  Assign,
  Capitalise,
  ChangeColor,
  ClearScreen,
  Commit,
  DefineOutput,
  Display,
  DisplayFile,
  Else,
  EndIf,
  Exec,
  GetChoice,
  Goto,
  If,
  ListAnswer,
  MenuCmnd,
  OutputAnswer,
  PostInfo,
  Quit,
  SetFlag,
  SetSecurity,
  WaitEnter,
  Label,       // ":NAME", the target of Goto
  EleBBSOnly,  // one of the commands only EleBBS has (Beep, While, ...)
};

// What a board does with a command.
enum class CommandReading : std::uint8_t {
  Runs,     // the board runs it
  Ignores,  // the board doesn't know it and skips the line without a word
  Unknown,  // no source says (RemoteAccess, beyond its command list)
};

// What a board does with an answer number outside its range.
enum class OutOfRange : std::uint8_t { Unknown, Ignored, OverwritesMemory };

// How a board numbers the colours of ChangeColor.
enum class ColourOrder : std::uint8_t {
  Dos,         // the DOS attribute order: 0 black, 1 blue, 2 green, 3 cyan, 4 red, ...
  AnsiBright,  // one number, in ANSI order (0 black, 1 red, 2 green, 3 yellow,
               // 4 blue, 5 magenta, 6 cyan, 7 white), always bright; bits 0-2 count
};

// What a byte or sign in a Display text becomes.
enum class TextReading : std::uint8_t {
  Literal,  // shown as it is
  Removed,  // dropped from the text
  LineEnd,  // ends the caller's line (CR LF)
  Code,     // starts a control code (a colour, a wait, a macro)
  Unknown,
};

struct BoardDescription {
  Board board;
  std::string_view key;   // on the command line: "ra", "elebbs", "proboard"
  std::string_view name;  // in messages: "RemoteAccess", "EleBBS", "ProBoard"

  // Answer variables: first to last; what a number outside does.
  int firstAnswer;
  int lastAnswer;
  OutOfRange outOfRange;
  std::string_view answerSource;  // who says so, for messages ("RemoteAccess 1.10")

  // Ask: the longest answer that is safe; the buffer the answer goes to
  // (0 when none is known). ProBoard's is 80 bytes, so 79 characters.
  int longestAsk;
  int askBuffer;

  // The longest line the board reads whole; 0 when unknown.
  int longestLine;

  // If: whether the operator is read (otherwise every If is "="), whether
  // Ifs nest (otherwise a false If skips to the first EndIf), Else.
  bool ifReadsOperator;
  bool ifNests;
  int deepestIf;  // 0 when unlimited or unknown

  // Display and the other quoted texts.
  bool quotedTextHasEscapes;  // "\" escapes the next byte and is itself removed
  TextReading bar;            // "|" in Display
  TextReading barInLabel;     // "|" in an OutputAnswer label
  TextReading backslash;      // "\" in a quoted text
  TextReading backtick;       // "`" in Display (EleBBS: before one of backtickCodes, a code up to ":" or "`")
  TextReading byte255;        // byte 255 in Display
  TextReading tab;            // TAB in Display (ProBoard: waits for Enter)
  bool displayAppendsAnswer;  // Display "TEXT" N shows answer N after the text
  bool restOfLineArguments;   // Exec and MenuCmnd take the rest of the line (else one word)

  // Colours.
  ColourOrder colourOrder;
  bool changeColorBackground;  // the second number is the background
  // The DOS attribute the board shows text in right after ClearScreen, or
  // -1 when the colour in effect carries on (or it is unknown).
  int colourAfterClearScreen;
  // The DOS attribute the board shows text in after Ask, -1 when the colour
  // in effect carries on (or it is unknown).
  int colourAfterAsk;
  // True when text after an Ask shows in a colour of the board's own (its
  // configured normal colour), not the script's: the script's colour is lost.
  bool askDropsColour;

  // What a script written for the board may hold so that the board runs
  // it as meant: the most questions (answers read on every build of it),
  // the most options of a choice (9: on the keys 1 to 9 only; 36: 0-9 and
  // A-Z), Else, an If inside an If (RemoteAccess: neither, as EleBBS and
  // ProBoard don't read them alike), and whether WaitEnter ends the caller's
  // line (EleBBS waits without one; ProBoard sends one).
  int mostQuestions;
  int mostChoiceKeys;
  bool writesElse;
  bool writesNestedIf;
  bool waitEnterEndsLine;

  std::array<CommandReading, 25> commands;  // by ScriptCommand
  CommandReading Reads(ScriptCommand c) const { return commands[static_cast<std::size_t>(c)]; }

  // A board built for DOS and for 32-bit systems with other limits: the
  // last answer of the build with fewer (lastAnswer is the other's), and
  // the builds' names for messages. 0 and empty when the board has one.
  int smallerBuildLastAnswer = 0;
  std::string_view smallerBuild = {}, largerBuild = {};

  // The answer-file lines the board keeps until Commit or the script's end
  // (EleBBS: a line past them is dropped); 0 when each goes out at once or
  // it is unknown.
  int answerFileLines = 0;

  // The characters that make a backtick in Display text start a code, in
  // upper case (any case counts); a backtick before any other character
  // (another backtick among them) shows as itself.
  std::string_view backtickCodes = {};

  // Words are split on TAB as on a blank (else a TAB is part of a word).
  bool tabSplitsWords = false;
  // The commands whose arguments the board cuts from the line at a fixed
  // column after the command's name, so that a TAB outside their quoted
  // text shifts them (by ScriptCommand, one bit each).
  std::uint32_t fixedColumnCommands = 0;
  bool CutsAtFixedColumn(ScriptCommand c) const { return (fixedColumnCommands >> static_cast<unsigned>(c) & 1u) != 0; }
  // SetFlag reads only its first FLAG ON|OFF pair.
  bool setFlagReadsOnePair = false;

  // The ChangeColor background that makes text blink, the foreground being
  // taken modulo 16 (so colours 16 and above are written as their colour
  // on it); -1 when the foreground number itself carries the blink or the
  // board's reading is unknown.
  int blinkingBackground = -1;

  // Ask draws its field as blanks and moves back over them with a cursor
  // move that stops at the row's first column: a field longer than the
  // room on the row has the typed answer start in column 1 of the row the
  // blanks end on (else the answer fills the field's cells in order).
  bool longFieldStartsNextRow = false;
  // Ask shows its field up to this column at most and scrolls the answer
  // sideways in it (0: the field runs on as long as it is). EleBBS moves
  // the view on by all but 4 characters when the cursor passes the field's
  // end, and back by all but 5 when it passes its start.
  int scrollingFieldLastColumn = 0;
};

const BoardDescription& DescriptionOf(Board board);

// "ra", "elebbs", "proboard", or "all", separated by commas ("ra,proboard").
// Case counts. Empty or unknown names are an error saying which, and
// naming the names taken: for a command that takes one board (oneBoard)
// only the boards' own (a list and "all" are still read, for the caller
// to refuse with its reason).
Result<BoardSet> ParseBoardList(std::string_view list, bool oneBoard = false);
// The keys of the set in board order, joined by ", " ("ra, proboard").
std::string BoardKeys(BoardSet boards);

// One command of the language: its name as the boards spell it, the form a
// script should use so that every board that runs it reads it alike, and
// the argument shapes of that form.
enum class ArgShape : std::uint8_t {
  Length,    // an Ask length
  Answer,    // an answer number
  Colour,    // 0 to 255
  Text,      // a quoted text
  Label,     // an optional quoted label (OutputAnswer)
  Choices,   // GetChoice's keys
  Operator,  // If's operator
  Value,     // If's value: a quoted text or one word
  Flag,      // A1 to D8
  OnOff,     // ON or OFF
  Security,  // 0 to 65535
  Word,      // one word (a file, a label, a command)
  Anything,  // the rest of the line, not checked (Assign's value)
};

struct CommandForm {
  ScriptCommand command;
  std::string_view name;  // "ChangeColor"
  std::string_view form;  // "ChangeColor FOREGROUND BACKGROUND", for messages
  std::array<ArgShape, 3> args;
  std::uint8_t argCount;
};

// The command named by the line's first word (case does not count); the
// label form for a word starting with ":"; nullptr when no board knows it.
const CommandForm* FindCommandForm(std::string_view word);
const CommandForm& FormOf(ScriptCommand command);

// The DOS attribute colours a board shows for ChangeColor FG BG: the
// foreground in bits 0-3, the background in 4-6 and blink in bit 7.
// RemoteAccess and EleBBS: (bg << 4 | fg) cut to a byte, as the DOS screen
// shows it. ProBoard: FG in its own order, bright, on black; BG ignored.
std::uint8_t ShownAttribute(Board board, int foreground, int background);
// The ProBoard colour number that shows the DOS foreground colour, or the
// nearest it can show (ProBoard has only the eight bright colours).
int ProBoardColourFor(int dosForeground);

// The number ChangeColor gives the board so that it shows the DOS
// foreground colour, or the nearest it can show: ProBoard's own number,
// the colour itself elsewhere.
int BoardColourNumber(Board board, int dosColour);
// The two numbers of the ChangeColor line Save writes for a colour of the
// questionnaire (0 to 255, the DOS screen's text colour: 16 and above
// blink): BoardColourNumber on black, or, where the board blinks through
// the background, the colour modulo 16 on that background.
struct ColourArguments {
  int foreground, background;
};
ColourArguments BoardColourArguments(Board board, int dosColour);
// The DOS attribute the board shows text in after that line.
std::uint8_t ShownColourAttribute(Board board, int dosColour);
// Whether the board reads the backtick at the front of text as the start
// of a code (a colour, a cursor move): the next character is one of its
// backtickCodes, or the text ends there (the code would run on into what
// the board sends next).
bool BacktickStartsCode(Board board, std::string_view text);
// The DOS attribute of text the board shows after ChangeColor N 0, on the
// preview's screen. For RemoteAccess, whose reading of 16 and above no
// source gives, the DOS screen's text colour: 16 and above blink.
std::uint8_t ShownTextAttribute(Board board, int colourNumber);
// The DOS colour a ChangeColor number of the board stands for, as the
// importer reads a script written for it (ProBoard's 3 is yellow, 14;
// EleBBS's 20 on black is 4, steady).
int DosColourOf(Board board, int colourNumber);

// A number as a script writes it: decimal digits, an optional "-" in front;
// nullopt for anything else. A number too large for a long is the largest long.
std::optional<long> BoardNumber(std::string_view word);
