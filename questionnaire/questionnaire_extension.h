#pragma once
// Core layer (questionnaire/): may include core headers only (text/, files/, config/, questionnaire/, script/, boards/).
// What a questionnaire holds beyond the .SVY record: the kind of each
// question (free text, a choice among listed options, yes/no) with its
// options, Capitalise, the questions past the record's 20, and two ordered
// sequences of items: the asking part (the questions in order, the steps
// between them, and If blocks around runs of them) and the part after the
// answers are recorded (If blocks around security and flag changes). It is
// kept beside the Questionnaire, never inside the record, and goes to the
// sidecar NAME.SVX (questionnaire/sidecar_file.h). An empty extension is the
// record alone: everything is written, shown and saved as it always was.
//
// Questions are numbered as the script's answers: 1 to 20 are the record's
// slots, 21 on are moreQuestions. A question keeps its number; the asking
// sequence lists every number once, in ascending order, so that answer
// numbers follow the script.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "boards/board_model.h"
#include "questionnaire/questionnaire.h"
#include "text/counted_text.h"

// The most questions any board reads (EleBBS's DOS build: answers 1 to 50).
inline constexpr int kMostQuestions = 50;
// A choice offers 1 to 36 options, on the keys 0-9 and A-Z.
inline constexpr int kMostOptions = 36;
// How deep If blocks may go in the model (EleBBS reads 120).
inline constexpr int kDeepestCondition = 8;
// The longest If value and DisplayFile name.
inline constexpr std::size_t kLongestConditionValue = 20;
inline constexpr std::size_t kLongestFileName = 64;

enum class QuestionKind { FreeText, Choice, YesNo };

struct ChoiceOption {
  char key = '1';        // '0' to '9' or 'A' to 'Z'
  CountedText<55> text;  // written to the script mended as a question text is
  bool operator==(const ChoiceOption&) const = default;
};

// A question beyond its slot's three fields.
struct QuestionForm {
  QuestionKind kind = QuestionKind::FreeText;
  bool capitalise = false;            // free text only: Capitalise ON around its Ask
  std::vector<ChoiceOption> options;  // choice only, in the order shown
  bool operator==(const QuestionForm&) const = default;
  bool IsDefault() const { return *this == QuestionForm{}; }
};

enum class ItemKind : std::uint8_t {
  Question,  // number: the question
  If,        // number: the answer tested; text: the value it must equal
  Else,
  EndIf,
  WaitEnter,    // a pause until the caller presses Enter
  DisplayFile,  // text: the file the board shows
  SetSecurity,  // number: the level, 1 to 32000
  SetFlag,      // number: 1 (A1) to 32 (D8); on: ON, else OFF
};

struct SequenceItem {
  ItemKind kind = ItemKind::Question;
  int number = 0;
  bool on = false;
  std::string text;
  bool operator==(const SequenceItem&) const = default;
};

// The script a questionnaire was opened from, line by line in the order
// written, so that Save for the same board writes it again: every line as
// it was, but the lines that hold a text or length the sysop has changed
// since, which are written again with the new value. A line is kept as
// written (Kept, or Locked for a line the questionnaire doesn't hold at
// all: the editor shows it as a locked step, to be moved or deleted but
// not edited) unless it holds one of the questionnaire's fields:
enum class SourceRole : std::uint8_t {
  Kept,
  Locked,
  Header,        // number: the header (1 to 3); value: the header as written (centred)
  QuestionText,  // number: the question; value: its text
  Markoff,       // the blanks and "[" over the question; value: its text
  Dashes,        // the markoff's dashes; value: the answer length
  AskLength,     // the Ask line; value: the answer length
  Label,         // an OutputAnswer; value: the label
};

// True for a role whose line holds a field (Header to Label).
constexpr bool HoldsField(SourceRole role) { return role != SourceRole::Kept && role != SourceRole::Locked; }

struct SourceLine {
  SourceRole role = SourceRole::Kept;
  int number = 0;
  std::string value;         // the field as the line holds it
  std::string bytes;         // the line as written, without its end
  std::string end = "\r\n";  // "\r\n", "\n", or "" for a last line without one
  bool operator==(const SourceLine&) const = default;
};

struct ScriptSource {
  bool present = false;
  Board board = Board::RemoteAccess;  // the board the script was opened for
  // The questionnaire's shape when the lines were read or last written
  // (ScriptShape, script/script_source.h): a change to anything the lines
  // don't hold as a field changes it.
  std::uint64_t shape = 0;
  std::vector<SourceLine> lines;
  std::string tail;  // what followed the last line end: a DOS end-of-file mark and what came after it
  bool operator==(const ScriptSource&) const = default;
};

struct QuestionnaireExtension {
  std::vector<Question> moreQuestions;               // question 21 at [0]
  std::array<QuestionForm, kMostQuestions> forms{};  // question n at [n - 1]
  std::vector<SequenceItem> asking;                  // empty: the questions in order
  std::vector<SequenceItem> afterAnswers;            // If blocks of SetSecurity and SetFlag
  ScriptSource source;                               // the script it was opened from, if any
  bool operator==(const QuestionnaireExtension&) const = default;

  int QuestionCount() const { return kQuestionSlots + static_cast<int>(moreQuestions.size()); }
  const QuestionForm& Form(int number) const { return forms[static_cast<std::size_t>(number - 1)]; }
  QuestionForm& Form(int number) { return forms[static_cast<std::size_t>(number - 1)]; }
  // True when it holds nothing beyond the record (after Normalise).
  bool Empty() const;
  // Drops an asking sequence that is just the questions in order. Questions
  // past 20 stay, empty ones too: the sysop asked for them.
  void Normalise();
  // The asking sequence as it runs: the stored one, or the questions 1 to
  // QuestionCount in order.
  std::vector<SequenceItem> AskingSequence() const;
};

// Question n (1 to QuestionCount) of the questionnaire and its extension.
const Question& QuestionAt(const Questionnaire& q, const QuestionnaireExtension& e, int number);
Question& QuestionAt(Questionnaire& q, QuestionnaireExtension& e, int number);

// The questions a script asks, in order: the complete ones among 1 to
// questionLimit and 21 to QuestionCount (answer 20 holds the review's
// choice while the caller is asked before saving).
std::vector<int> AskedQuestions(const Questionnaire& q, const QuestionnaireExtension& e);
// True when the question is asked (see AskedQuestions).
bool IsAsked(const Questionnaire& q, const QuestionnaireExtension& e, int number);

// The kinds and option texts of a questionnaire's questions, for a reader
// of answers (the report names a choice's option).
struct QuestionDescription {
  int number = 0;
  QuestionKind kind = QuestionKind::FreeText;
  std::string questionText, outputLabel;
  std::vector<ChoiceOption> options;
};
std::vector<QuestionDescription> DescribeQuestions(const Questionnaire& q, const QuestionnaireExtension& e);
// The text of the option with the key (case does not count), or nullptr.
const ChoiceOption* FindOption(const QuestionForm& form, char key);

// The first thing that makes the extension unusable with the record, or
// "" when there is none: a question past kMostQuestions, a choice without
// options or with more than 36, a repeated or wrong key, an If on a
// question asked later or not at all (a condition on itself included), a
// value a choice can't give, blocks that don't close, a consequence outside
// an If, a sequence that doesn't list the questions in order. Each text says
// where ("question 5: option key 3 is repeated").
std::string ExtensionProblem(const Questionnaire& q, const QuestionnaireExtension& e);

// Editing one question's settings, as the question editor offers them.
// Each works on the asking sequence (made explicit first) and on the
// block after the answers, and normalises the extension afterwards.
//
// The question's condition: the If block it stands in directly, when that
// has no Else. It may cover a run of questions (and the steps between
// them); the question's own step stands before the If when the question
// is the first inside it. answer 0 means none.
struct QuestionCondition {
  int answer = 0;
  std::string value;
  bool operator==(const QuestionCondition&) const = default;
};
QuestionCondition OwnCondition(const QuestionnaireExtension& e, int number);
// Changes the condition (of the whole run the question shares it with),
// takes it away (answer 0: from the whole run), or puts one around the
// question alone.
void SetOwnCondition(QuestionnaireExtension& e, int number, const QuestionCondition& condition);
// The first and last question the question's condition covers; {0, 0}
// when it has none.
struct QuestionRun {
  int first = 0;
  int last = 0;
  bool operator==(const QuestionRun&) const = default;
};
QuestionRun ConditionRun(const QuestionnaireExtension& e, int number);
// Ends the question's condition after question last (from the first one
// it covers on): later questions join the run, or leave it. A question
// with a condition of its own inside the run stays inside, nested. ""
// when done, else why not (no condition, a last before the run, an end
// that would cut across another condition), and nothing changes.
std::string SetConditionEnd(QuestionnaireExtension& e, int number, int last);
// True when the question stands inside an If other than its own.
bool InOuterCondition(const QuestionnaireExtension& e, int number);
// The step right before the question: a WaitEnter or DisplayFile item, or
// nothing (kind Question).
SequenceItem StepBefore(const QuestionnaireExtension& e, int number);
void SetStepBefore(QuestionnaireExtension& e, int number, const SequenceItem& step);
// The changes that apply when the question's answer equals a value: the
// first block after the answers that tests it and holds only changes.
// An empty value means none.
struct AnswerConsequence {
  std::string value;
  int security = 0;  // 0: none
  int flag = 0;      // 0: none, else 1 (A1) to 32 (D8)
  bool on = true;
  bool operator==(const AnswerConsequence&) const = default;
};
AnswerConsequence ConsequenceOf(const QuestionnaireExtension& e, int number);
void SetConsequence(QuestionnaireExtension& e, int number, const AnswerConsequence& consequence);
// The key of the option at index i (0-based) as the editor gives keys:
// 1 to 9, then A to Z, then 0.
char OptionKeyAt(std::size_t index);

// The question editor's F1 and F2 on the slots 1 to limit: what belongs to
// a question (its form, the conditions on its answer, the blocks and step
// around it) moves with it. The question pushed out past the limit by an
// insert, and the one deleted, take theirs along: a condition on its
// answer is dropped (the questions inside stay, asked always), and so is a
// block of changes after the answers that tests it. A condition that
// covered the deleted question alone goes with it.
void InsertQuestionSlot(QuestionnaireExtension& e, int slot, int limit);
void DeleteQuestionSlot(QuestionnaireExtension& e, int slot, int limit);

// The question editor's Ctrl-X on question number: its form and its step
// go, and its condition when that covers it alone (a run keeps its
// condition, the question its place in the run); so does every condition
// on its answer: an If in the asking sequence goes with its Else and EndIf
// (the questions inside stay, asked always), a block of changes after the
// answers goes whole.
void ClearQuestionSettings(QuestionnaireExtension& e, int number);

// "A1" for 1 to "D8" for 32.
std::string FlagName(int flag);
// True for the characters a condition value or file name may
// hold: 32 to 126 but the double quote and the backslash (the boards end or
// change a quoted text there).
bool IsPlainValueChar(unsigned char c);
