/*
 * Turns a script's bytes back into a questionnaire, its extension and its switches, and lists what
 * these can't hold. ImportScript cuts the bytes into lines, has ParseLine split each command line,
 * and feeds the Importer in file order. Take gives each line to a handler that stores a field or
 * waits for the lines that complete it, and Finish, called once after the last line, settles what
 * only the whole script can tell. The parsed lines are views, so the bytes must outlive the
 * Importer. ImportScript then keeps the source lines with their roles, unless saving the
 * questionnaire would give the same bytes.
 */
#include "script/script_import.h"

#include <algorithm>
#include <deque>
#include <map>

#include "text/cp437.h"
#include "files/regular_file.h"
#include "boards/board_model.h"
#include "boards/board_text.h"
#include "script/script_source.h"

namespace {

// TakeReview compares this with the whole quoted text, so a review with any other wording never
// gets past its listing and Finish leaves it out.
constexpr std::string_view kSavePrompt = "|Save these answers (Y/N)? ";

// One command line: its command, the quoted text (first to last double
// quote) and the words outside it.
struct ScriptLine {
  int number = 0;
  // A view into the caller's bytes or into a rewritten copy that ImportScript holds. The importer
  // stores copies of this struct across lines, so that storage must last until Finish returns.
  std::string_view raw;
  // Null when the first word is no known command. Take turns such lines away before anything reads
  // through the pointer.
  const CommandForm* form = nullptr;
  // Words before and after the quoted text stand in one list, in line order: If 5 = "Y" gives "5"
  // and "=".
  std::vector<std::string_view> words;  // the arguments outside the quotes
  bool quoted = false;
  std::string_view text;
};

// Splits at blanks only, so a tab stays inside its word. The results are views into the given
// text, which TakeAsk relies on to find a word's place in its line.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// The line must hold a character that is not a blank: with none, start is npos and the substr
// below throws. ImportScript skips blank lines first, and ShownDisplayLine calls this only for a
// line with backticks in it.
ScriptLine ParseLine(int number, std::string_view raw) {
  ScriptLine line;
  line.number = number;
  line.raw = raw;
  const std::size_t start = raw.find_first_not_of(' ');
  std::size_t end = raw.find(' ', start);
  if (end == std::string_view::npos) end = raw.size();
  line.form = FindCommandForm(raw.substr(start, end - start));
  const std::string_view rest = raw.substr(end);
  // Taking the first and the last quote keeps inner quotes as text: "a "b" c" gives a "b" c. With
  // a single quote both searches find the same place, so the line counts as unquoted and the quote
  // stays in its word.
  const std::size_t open = rest.find('"');
  const std::size_t close = rest.rfind('"');
  if (open == std::string_view::npos || close == open) {
    line.words = Words(rest);
    return line;
  }
  line.quoted = true;
  line.text = rest.substr(open + 1, close - open - 1);
  line.words = Words(rest.substr(0, open));
  for (std::string_view w : Words(rest.substr(close + 1))) line.words.push_back(w);
  return line;
}

bool Is(const ScriptLine& line, ScriptCommand command) { return line.form != nullptr && line.form->command == command; }

std::optional<long> NumberAt(const ScriptLine& line, std::size_t i) {
  return i < line.words.size() ? BoardNumber(line.words[i]) : std::nullopt;
}

// The run of blanks and the bracket that stand over a question: "   [".
bool IsMarkoffOpen(const ScriptLine& l) {
  // The first character that is not a blank must also be the last one. A lone "[" passes too, as a
  // markoff over zero blanks.
  return !l.text.empty() && l.text.back() == '[' && l.text.find_first_not_of(' ') == l.text.size() - 1;
}
// An empty text counts as dashes as well, with length 0.
bool IsDashes(const ScriptLine& l) { return l.text.find_first_not_of('-') == std::string_view::npos; }

bool IsOptionKey(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }

// A choice's option as the script shows it: "K) TEXT|", the key one of 0-9
// and A-Z (upper case), a ")", "." or "-" and a blank after it.
std::optional<ChoiceOption> OptionOf(const ScriptLine& l) {
  // "A) Yes|" is 7 bytes: the key is A, and the 3 bytes from index 3 on, without the bar, give
  // "Yes". The shortest form, "A) |", is 4 bytes and gives an empty text.
  const std::string_view t = l.text;
  if (!l.quoted || !l.words.empty() || t.size() < 4 || t.back() != '|' || !IsOptionKey(UpperAscii(t[0])) ||
      (t[1] != ')' && t[1] != '.' && t[1] != '-') || t[2] != ' ')
    return std::nullopt;
  ChoiceOption option;
  option.key = UpperAscii(t[0]);
  std::string_view text = t.substr(3, t.size() - 4);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  option.text.Assign(text);
  return option;
}

// The state of the reading: what has been taken so far.
class Importer {
 public:
  // The caller's switches stand until the script shows otherwise; Finish and TakeReview overwrite
  // those the lines give evidence for and mark them as seen.
  Importer(const ScriptSwitches& fallback, Board board) : board_(board) { import_.switches = fallback; }
  void Take(const ScriptLine& line);
  ScriptImport Finish();

 private:
  // Filled by three Display lines in a row of states: the bracket sets openLine and blanks, the
  // dashes line sets dashes, and "]|" sets closed. TakeQuestion uses it only when closed.
  struct Markoff {
    int openLine = 0;
    std::size_t blanks = 0;
    // -1 means no dashes line yet; 0 is a real length, from an empty text.
    long dashes = -1;
    bool closed = false;
  };
  void NotKept(const ScriptLine& line, std::string_view why);
  void NotKeptAt(int line, std::string what) { import_.keptAsWritten.push_back({line, std::move(what)}); }
  // A line has one role, so a later call for the same line replaces the earlier role.
  void Bind(int line, SourceRole role, int number) { roles_[line] = {role, number}; }
  void DropMarkoff();
  void TakeDisplay(const ScriptLine& line);
  void TakeAsk(const ScriptLine& line);
  void TakeOutputAnswer(const ScriptLine& line);
  void TakeReview(const ScriptLine& line);
  void TakeSetting(const ScriptLine& line);
  void TakeChoice(const ScriptLine& line);
  void TakeCondition(const ScriptLine& line, std::vector<std::pair<SequenceItem, int>>& items, int& depth);
  bool TakeStep(const ScriptLine& line);
  bool TakeQuestion(const ScriptLine& line, long number, std::string_view length);
  void DropPendingText();
  void BuildSequences();
  Questionnaire& Q() { return import_.questionnaire; }
  QuestionnaireExtension& E() { return import_.extension; }
  // Questions above kQuestionSlots live in the extension's list, which has to reach n before
  // QuestionAt is asked for it. With kQuestionSlots + 3 the list grows to 3, and the numbers
  // skipped get default questions.
  Question& QuestionOf(int n) {
    if (n > kQuestionSlots && E().moreQuestions.size() < static_cast<std::size_t>(n - kQuestionSlots))
      E().moreQuestions.resize(static_cast<std::size_t>(n - kQuestionSlots));
    return QuestionAt(Q(), E(), n);
  }

  ScriptImport import_;
  std::vector<std::string> headers_;  // as written, without the bar
  // headersDone_ is set by the first Display "|"; until then a text ending in a bar is a header,
  // and afterwards it is question text or an option.
  bool postInfo_ = false, clearScreens_ = false, headersDone_ = false, quit_ = false;
  Board board_;
  // sawPlainQuestion_ and sawMarkoff_ are kept apart so that Finish can tell a script that uses
  // one style throughout from a mixed one, which says nothing about the markoff switch.
  bool questionColourSet_ = false, sawQuestion_ = false, sawPlainQuestion_ = false, sawMarkoff_ = false;
  // The colour in force, or -1 before the first ChangeColor that was accepted; a negative value
  // must not reach the questionnaire's colour fields.
  int colour_ = -1, colourLine_ = 0;
  // The Display line waiting for its Ask or GetChoice. DropPendingText lists it when another kind
  // of line comes first.
  std::optional<ScriptLine> pendingText_;
  std::optional<Markoff> markoff_;
  // Indexed by question number from 1, hence the extra element; index 0 is unused.
  std::array<bool, kMostQuestions + 1> asked_{}, labelled_{};
  std::array<int, kMostQuestions + 1> askLine_{};
  std::vector<ScriptLine> options_;  // "K) TEXT|" lines since the last question
  int capitalise_ = 0;               // the line of a Capitalise ON waiting for its Ask
  int capitalised_ = 0;              // the question whose Capitalise OFF may follow
  // The asking and after-answers sequences as read, each item with its line.
  std::vector<std::pair<SequenceItem, int>> asking_, after_;
  // How many If blocks are open in each sequence. The review's own If is not counted in
  // reviewDepth_, so an EndIf met at depth 0 inside the review is the one that closes it.
  int askingDepth_ = 0, reviewDepth_ = 0;
  int reviewLine_ = 0;
  std::vector<std::string> labels_;  // every label as written, for the justification
  // Moves forward only: ClearScreen starts Listing, the save prompt gives Prompted, GetChoice YN
  // 20 gives Chosen, If 20 = "Y" gives Inside, and its EndIf gives Closed. A line that doesn't fit
  // is listed and leaves the state as it was.
  enum class Review { None, Listing, Prompted, Chosen, Inside, Closed } review_ = Review::None;
  std::optional<ScriptLine> reviewLabel_;
  // Set by whatever the questionnaire can hold; Finish reports it as ok, and without it the import
  // is refused.
  bool keptAny_ = false;
  std::vector<int> headerLines_;
  std::optional<ScriptLine> lastHeader_;
  int previousLine_ = 0, thisLine_ = 0;  // the command lines taken before this one and this one
  void HeaderIsPrompt();
  int dashesLine_ = 0;  // the markoff's dashes

 public:
  // The lines that hold a field of the questionnaire, by line number.
  std::map<int, std::pair<SourceRole, int>> roles_;
};

// Cuts to 60 bytes before converting, while one byte is still one character, so the cut can't fall
// inside a UTF-8 sequence.
void Importer::NotKept(const ScriptLine& line, std::string_view why) {
  std::string shown = Cp437ToUtf8(line.raw.substr(0, 60));
  if (line.raw.size() > 60) shown += "\xE2\x80\xA6";
  import_.keptAsWritten.push_back({line.number, shown + " (" + std::string(why) + ")"});
}

// Lists the markoff once, at its bracket line; the dashes and closing lines get no entry of their
// own.
void Importer::DropMarkoff() {
  if (markoff_) NotKeptAt(markoff_->openLine, "a markoff that fits no question after it (its lines are left out)");
  markoff_.reset();
}

// Called when a line arrives that can't stand between a question's text and its Ask. Each thing
// still waiting is listed and cleared: the text, the options, a Capitalise ON and a markoff. With
// nothing waiting it does nothing.
void Importer::DropPendingText() {
  if (pendingText_) NotKept(*pendingText_, "a text no question follows");
  pendingText_.reset();
  for (const ScriptLine& option : options_) NotKept(option, "an option no GetChoice follows");
  options_.clear();
  if (capitalise_ != 0) NotKeptAt(capitalise_, "Capitalise ON (no question follows it)");
  capitalise_ = 0;
  DropMarkoff();
}

// The order of the tests decides who gets a line: the end of the script first, then the Capitalise
// OFF that belongs to the last Ask, conditions inside the review, the review itself, conditions
// between questions, steps, and last the plain commands.
void Importer::Take(const ScriptLine& line) {
  using C = ScriptCommand;
  // Moves on for rejected commands too. Blank lines and comments don't come here, so a header
  // still counts as right before its Ask when only those stand between them.
  previousLine_ = thisLine_;
  thisLine_ = line.number;
  if (quit_) return NotKept(line, "after Quit");
  if (line.form == nullptr) return NotKept(line, "not a command of the boards");
  // The OFF is taken silently because the question's capitalise flag already says it. Any other
  // known command ends the chance, and a later OFF is listed.
  if (capitalised_ != 0 && Is(line, C::Capitalise) && line.words.size() == 1 &&
      EqualsIgnoringCase(line.words[0], "OFF")) {
    capitalised_ = 0;
    return;
  }
  capitalised_ = 0;
  // At depth 0 an EndIf is left for TakeReview, which closes the review with it, and SetSecurity
  // and SetFlag go on to TakeSetting as unconditional settings. Only inside a nested If are they
  // items of the after-answers sequence.
  if (review_ == Review::Inside && (Is(line, C::If) || Is(line, C::Else) || (Is(line, C::EndIf) && reviewDepth_ > 0) ||
                                    (reviewDepth_ > 0 && (Is(line, C::SetSecurity) || Is(line, C::SetFlag)))))
    return TakeCondition(line, after_, reviewDepth_);
  // The three commands excepted here go on to the switch below, so a security level or flag in the
  // review is stored like one outside it.
  if (review_ != Review::None && review_ != Review::Closed && !Is(line, C::SetSecurity) && !Is(line, C::SetFlag) &&
      !Is(line, C::Quit))
    return TakeReview(line);
  // SetSecurity and SetFlag are conditional only while an If is open; at depth 0 they reach
  // TakeSetting and set the questionnaire's own fields.
  if (review_ == Review::None && (Is(line, C::If) || Is(line, C::Else) || Is(line, C::EndIf) ||
                                  (askingDepth_ > 0 && (Is(line, C::SetSecurity) || Is(line, C::SetFlag))))) {
    DropPendingText();
    return TakeCondition(line, asking_, askingDepth_);
  }
  // A step that TakeStep turns down falls through to the switch, whose default case lists it.
  if (review_ == Review::None && TakeStep(line)) return;
  switch (line.form->command) {
    case C::PostInfo:
      if (postInfo_) return NotKept(line, "a second PostInfo");
      postInfo_ = keptAny_ = true;
      return;
    case C::ClearScreen:
      // Only the first ClearScreen before any question is the opening one. A second one, or one
      // after a question, starts the review.
      if (!clearScreens_ && !sawQuestion_) {
        clearScreens_ = true;
        return;
      }
      DropPendingText();
      if (review_ != Review::None) return NotKept(line, "a second review of the answers");
      review_ = Review::Listing;  // the review of the answers starts here
      reviewLine_ = line.number;
      return;
    case C::ChangeColor: {
      const std::optional<long> fore = NumberAt(line, 0), back = NumberAt(line, 1);
      // Where the board blinks through the background, a colour 0 to 15 on
      // it is the questionnaire's colour 16 above (as Save writes it).
      const bool blinks = back && fore && *back == DescriptionOf(board_).blinkingBackground && *fore >= 0 && *fore < 16;
      if (line.quoted || line.words.size() != 2 || !fore || !back || (*back != 0 && !blinks) || *fore < 0 ||
          *fore > 255)
        return NotKept(line, "a questionnaire's colours are foreground numbers on black");
      // On the blinking background foreground 7 becomes 7 + 16 = 23; on black the number goes
      // through the board's own colour mapping.
      colour_ = blinks ? static_cast<int>(*fore) + 16 : DosColourOf(board_, static_cast<int>(*fore));
      colourLine_ = line.number;
      // Before the headers end each accepted colour replaces the last, so the one nearest the
      // questions wins. Later colours don't write here; TakeQuestion compares them with the one
      // stored.
      if (!headersDone_) {  // the colour of the headers and questions
        Q().questionColor = static_cast<std::uint8_t>(colour_);
        questionColourSet_ = true;
      }
      return;
    }
    case C::Display:
      return TakeDisplay(line);
    case C::Ask:
      return TakeAsk(line);
    case C::OutputAnswer:
      return TakeOutputAnswer(line);
    case C::GetChoice:
      return TakeChoice(line);
    case C::Capitalise:
      // The prompt must already be waiting, so the ON has to stand between the Display and the
      // Ask. A second ON before the same Ask is listed.
      if (line.words.size() == 1 && EqualsIgnoringCase(line.words[0], "ON") && pendingText_ && capitalise_ == 0) {
        capitalise_ = line.number;
        return;
      }
      return NotKept(line, "a question is capitalised by Capitalise ON right before its Ask and OFF right after it");
    case C::SetSecurity:
    case C::SetFlag:
      return TakeSetting(line);
    case C::Quit:
      DropPendingText();
      quit_ = true;
      return;
    default:
      return NotKept(line, "a questionnaire has no " +
                               std::string(line.form->name.empty() ? "such command" : line.form->name));
  }
}

// The tests run from the most specific form to the least: the bare bar, a header, the three
// markoff lines, an option. What fits none of them becomes the pending question text, so a new
// form has to be tested before the end.
void Importer::TakeDisplay(const ScriptLine& line) {
  if (!line.quoted || !line.words.empty())
    return NotKept(line, "a questionnaire's texts are quoted, with nothing after them");
  const std::string_view text = line.text;
  // The first bare bar ends the headers. A later one is an empty line on the screen, and it parts
  // a waiting text or markoff from any question after it.
  if (text == "|") {
    if (!headersDone_)
      headersDone_ = true;
    else if (pendingText_ || markoff_)
      DropPendingText();
    return;
  }
  if (!headersDone_ && text.size() > 1 && text.back() == '|') {
    if (headers_.size() == 3) return NotKept(line, "a questionnaire has three headers");
    if (colour_ >= 0 && !questionColourSet_) {
      Q().questionColor = static_cast<std::uint8_t>(colour_);
      questionColourSet_ = true;
    }
    headers_.emplace_back(text.substr(0, text.size() - 1));
    headerLines_.push_back(line.number);
    lastHeader_ = line;
    keptAny_ = true;
    return;
  }
  // Tried only when no text is waiting and no markoff is open; otherwise the same characters are
  // ordinary text.
  if (pendingText_ == std::nullopt && !markoff_ && IsMarkoffOpen(line)) {
    markoff_ = Markoff{line.number, text.size() - 1};
    // The colour in force at the bracket is the border's, and the one at the dashes line is the
    // markoff's; the ChangeColor lines between them carry no mark of their own.
    if (colour_ >= 0) Q().borderColor = static_cast<std::uint8_t>(colour_);
    return;
  }
  if (markoff_ && markoff_->dashes < 0 && IsDashes(line)) {
    markoff_->dashes = static_cast<long>(text.size());
    dashesLine_ = line.number;
    if (colour_ >= 0) Q().markoffColor = static_cast<std::uint8_t>(colour_);
    return;
  }
  if (markoff_ && markoff_->dashes >= 0 && !markoff_->closed && text == "]|") {
    markoff_->closed = true;
    return;
  }
  // An open markoff shuts this out, so a question such as "1) Name?|" under a markoff becomes the
  // pending text at once.
  if (OptionOf(line) && !markoff_) {
    options_.push_back(line);
    return;
  }
  // Only one text can wait: the earlier one is listed and the newer takes its place.
  if (pendingText_) NotKept(*pendingText_, "a text no question follows");
  pendingText_ = line;
}

// A text that ends in a bar right before the first questions reads as a
// header; right before an Ask or GetChoice it is the question's prompt.
void Importer::HeaderIsPrompt() {
  // The header must be the very last command line and still the last in the list. Display "Name?|"
  // followed by Ask 30 1 is moved from the headers to the pending text, and TakeQuestion drops its
  // bar. Clearing lastHeader_ keeps the same header from being taken back twice.
  if (pendingText_ || !options_.empty() || !lastHeader_ || lastHeader_->number != previousLine_ ||
      headerLines_.empty() || headerLines_.back() != lastHeader_->number)
    return;
  pendingText_ = lastHeader_;
  lastHeader_.reset();
  headers_.pop_back();
  headerLines_.pop_back();
}

void Importer::TakeAsk(const ScriptLine& line) {
  HeaderIsPrompt();
  const std::optional<long> slot = NumberAt(line, 1);
  // The length may be any number the board reads, except one written with a minus sign.
  const bool digits = !line.words.empty() && BoardNumber(line.words[0]) && line.words[0][0] != '-';
  if (!pendingText_ && !options_.empty()) {  // "1) Name?|" was the question's text after all
    pendingText_ = options_.back();
    options_.pop_back();
  }
  // EleBBS's word-wrapped input, "Ask 70 1 YES", is a question too; its Ask
  // line keeps the YES as written.
  const bool wrapped = line.words.size() == 3 && EqualsIgnoringCase(line.words[2], "YES");
  // On a mismatch the waiting text goes as well, so it can't attach itself to a later Ask.
  if (!pendingText_ || line.quoted || (line.words.size() != 2 && !wrapped) || !digits || !slot) {
    DropPendingText();
    return NotKept(line, "a question is a Display text, then Ask LENGTH ANSWER");
  }
  std::string length(line.words[0]);
  // The question is still taken: Ask 120 3 is listed and stored with length 99.
  if (length.size() > 2) {
    NotKept(line, "answer lengths go up to 99; this one is 99 now");
    length = "99";
  }
  // A stored length of a blank and a digit is written as stored, so the
  // Ask line has two blanks before it: "Ask  5 1" holds " 5".
  const std::size_t at = static_cast<std::size_t>(line.words[0].data() - line.raw.data());
  if (length.size() == 1 && at >= 2 && line.raw[at - 1] == ' ' && line.raw[at - 2] == ' ') length = " " + length;
  // Held in a local because the form may be touched only after TakeQuestion has accepted the
  // number.
  const bool capitalised = capitalise_ != 0;
  capitalise_ = 0;
  for (const ScriptLine& option : options_) NotKept(option, "an option no GetChoice follows");
  options_.clear();
  if (!TakeQuestion(line, *slot, length)) return;
  // TakeQuestion has checked the range 1 to kMostQuestions, so the narrowing loses nothing.
  const auto s = static_cast<int>(*slot);
  if (capitalised) {
    E().Form(s).capitalise = true;
    capitalised_ = s;
  }
}

// A question's text, colour and markoff, for an Ask or a GetChoice whose
// arguments were read; false when the number can't be taken.
bool Importer::TakeQuestion(const ScriptLine& line, long number, std::string_view length) {
  // The range is tested before asked_ is indexed. A repeated number is refused, so the first Ask
  // of an answer keeps it; asking_ thus holds each question once, which BuildSequences counts on.
  if (number < 1 || number > kMostQuestions || asked_[static_cast<std::size_t>(number)]) {
    DropPendingText();
    NotKept(line, "a questionnaire asks answers 1 to " + std::to_string(kMostQuestions) + ", each once");
    return false;
  }
  std::string_view text = pendingText_->text;
  // Drops one character at most, the blank or bar that separates the prompt from the input: "Name?
  // " is stored as "Name?".
  if (text.ends_with(' ') || text.ends_with('|')) text.remove_suffix(1);
  if (text.size() > 55) NotKept(*pendingText_, "a question has 55 characters; the rest is cut");
  const bool choice = !Is(line, ScriptCommand::Ask);
  if (choice) {
    // A markoff frames a typed answer, so one waiting before a GetChoice is listed instead of
    // used.
    DropMarkoff();
  } else if (markoff_ && markoff_->closed && markoff_->blanks == text.size() &&
             markoff_->dashes == BoardAnswerLength(length)) {
    // The markoff fits when its blanks equal the stored text's length and its dashes the answer
    // length as the board reads it. For "Name?" and a length of 30 that is 5 blanks before the
    // bracket and 30 dashes.
    sawMarkoff_ = true;
    Bind(markoff_->openLine, SourceRole::Markoff, static_cast<int>(number));
    Bind(dashesLine_, SourceRole::Dashes, static_cast<int>(number));
  } else {
    DropMarkoff();
    sawPlainQuestion_ = true;
  }
  // The first question's colour becomes the questionnaire's when no ChangeColor stood among the
  // headers. A question in another colour is still taken, and the ChangeColor that caused it is
  // listed.
  if (colour_ >= 0 && !questionColourSet_) {
    Q().questionColor = static_cast<std::uint8_t>(colour_);
    questionColourSet_ = true;
  } else if (colour_ >= 0 && colour_ != Q().questionColor) {
    NotKeptAt(colourLine_, "ChangeColor " + std::to_string(colour_) + " (a questionnaire has one question colour)");
  }
  const auto s = static_cast<int>(number);
  Question& question = QuestionOf(s);
  question.questionText.Assign(text);
  question.answerLength.Assign(length);
  asked_[static_cast<std::size_t>(s)] = true;
  askLine_[static_cast<std::size_t>(s)] = line.number;
  Bind(pendingText_->number, SourceRole::QuestionText, s);
  // A GetChoice line gets no role, since its "1" is made up by TakeChoice and is not a field read
  // from the line.
  if (!choice) Bind(line.number, SourceRole::AskLength, s);
  asking_.push_back({{ItemKind::Question, s, false, {}}, line.number});
  pendingText_.reset();
  markoff_.reset();
  sawQuestion_ = keptAny_ = true;
  return true;
}

// GetChoice KEYS N after the question's text, its options shown by the
// "K) TEXT|" lines before it; YN without options is a yes/no question.
void Importer::TakeChoice(const ScriptLine& line) {
  HeaderIsPrompt();
  const std::optional<long> number = NumberAt(line, 1);
  std::string keys = line.words.empty() ? std::string() : std::string(line.words[0]);
  // Keys are compared in upper case, as OptionOf gives them.
  for (char& c : keys) c = UpperAscii(c);
  // Each key must be found first at its own place, which rules out duplicates: in "YNY" the last Y
  // is at index 2 but is found at 0, so the line is refused.
  bool plainKeys = !keys.empty() && keys.size() <= static_cast<std::size_t>(kMostOptions);
  for (std::size_t i = 0; i < keys.size(); ++i)
    plainKeys = plainKeys && IsOptionKey(keys[i]) && keys.find(keys[i]) == i;
  if (!pendingText_ && !options_.empty() && !OptionOf(options_.back())) {
    pendingText_ = options_.back();
    options_.pop_back();
  }
  if (!pendingText_ || line.quoted || line.words.size() != 2 || !number || !plainKeys) {
    DropPendingText();
    return NotKept(line, "a choice is a Display text, then GetChoice KEYS ANSWER with keys 0-9 and A-Z, each once");
  }
  QuestionForm form;
  form.kind = keys == "YN" && options_.empty() ? QuestionKind::YesNo : QuestionKind::Choice;
  if (form.kind == QuestionKind::Choice) {
    // Options follow the order of the keys in GetChoice, not the order they were shown in. A key
    // with no option line keeps an empty text, and of two lines with one key the later text wins.
    for (char key : keys) {
      ChoiceOption option;
      option.key = key;
      for (const ScriptLine& shown : options_)
        if (OptionOf(shown)->key == key) option.text = OptionOf(shown)->text;
      form.options.push_back(option);
    }
    // Such an option is listed, but the choice itself is still taken.
    for (const ScriptLine& shown : options_)
      if (keys.find(OptionOf(shown)->key) == std::string::npos)
        NotKept(shown, "an option whose key GetChoice doesn't take");
  }
  options_.clear();
  if (capitalise_ != 0) NotKeptAt(capitalise_, "Capitalise ON (a choice is not capitalised)");
  capitalise_ = 0;
  // A choice is answered by a single key, hence the length of 1. The form is stored only after the
  // number was accepted, so a refused GetChoice changes no question.
  if (!TakeQuestion(line, *number, "1")) return;
  E().Form(static_cast<int>(*number)) = form;
}

// WaitEnter and DisplayFile between questions.
bool Importer::TakeStep(const ScriptLine& line) {
  using C = ScriptCommand;
  // False means "not a step": the caller's switch then lists the line. The pending text is dropped
  // only after the arguments have passed, so a malformed step doesn't disturb a question around
  // it.
  if (!headersDone_ || (!Is(line, C::WaitEnter) && !Is(line, C::DisplayFile))) return false;
  if (Is(line, C::WaitEnter)) {
    if (line.quoted || !line.words.empty()) return false;
    DropPendingText();
    asking_.push_back({{ItemKind::WaitEnter, 0, false, {}}, line.number});
    return keptAny_ = true;
  }
  // A file name must fit the item and hold only characters that can stand unquoted in a script.
  if (line.quoted || line.words.size() != 1 || line.words[0].size() > kLongestFileName ||
      !std::all_of(line.words[0].begin(), line.words[0].end(),
                   [](char c) { return IsPlainValueChar(static_cast<unsigned char>(c)); }))
    return false;
  DropPendingText();
  asking_.push_back({{ItemKind::DisplayFile, 0, false, std::string(line.words[0])}, line.number});
  return keptAny_ = true;
}

// If N = "VALUE", Else, EndIf, and SetSecurity or SetFlag inside an If.
void Importer::TakeCondition(const ScriptLine& line, std::vector<std::pair<SequenceItem, int>>& items, int& depth) {
  using C = ScriptCommand;
  // Serves both sequences: the caller passes the list and its depth, asking_ before the review and
  // after_ inside it. Only an accepted If raises the depth and only an EndIf lowers it, never
  // below 0.
  SequenceItem item;
  if (Is(line, C::If)) {
    const std::optional<long> n = NumberAt(line, 0);
    if (!line.quoted || line.words.size() != 2 || line.words[1] != "=" || !n || *n < 1 || *n > kMostQuestions)
      return NotKept(line, "a condition is If ANSWER = \"VALUE\"");
    item = {ItemKind::If, static_cast<int>(*n), false, std::string(line.text)};
    ++depth;
  } else if (Is(line, C::Else) || Is(line, C::EndIf)) {
    // An Else or EndIf with no open If is listed, which keeps the depth from going negative.
    if (depth == 0 || line.quoted || !line.words.empty()) return NotKept(line, "outside an If");
    item.kind = Is(line, C::Else) ? ItemKind::Else : ItemKind::EndIf;
    if (item.kind == ItemKind::EndIf) --depth;
  } else if (Is(line, C::SetSecurity)) {
    const std::optional<long> level = NumberAt(line, 0);
    if (!level || line.quoted || line.words.size() != 1 || *level < 1 || *level > 32000)
      return NotKept(line, "a conditional security level is 1 to 32000");
    item = {ItemKind::SetSecurity, static_cast<int>(*level), false, {}};
  } else {
    const bool pair = !line.quoted && line.words.size() == 2 && line.words[0].size() == 2;
    const char letter = pair ? UpperAscii(line.words[0][0]) : '\0';
    const char digit = pair ? line.words[0][1] : '\0';
    const bool on = pair && EqualsIgnoringCase(line.words[1], "ON"),
               off = pair && EqualsIgnoringCase(line.words[1], "OFF");
    // A malformed pair left letter and digit at '\0', so the range test refuses it too.
    if (letter < 'A' || letter > 'D' || digit < '1' || digit > '8' || (!on && !off))
      return NotKept(line, "a questionnaire sets flags A1 to D8, one a line, ON or OFF");
    // Flags are numbered 1 to 32 here: A1 is 0 * 8 + 1 = 1, B3 is 1 * 8 + 3 = 11, and D8 is 3 * 8
    // + 8 = 32.
    item = {ItemKind::SetFlag, (letter - 'A') * 8 + (digit - '0'), on, {}};
  }
  // The line number travels with the item so that BuildSequences can still list it if the model
  // can't hold it.
  items.push_back({item, line.number});
  keptAny_ = true;
}

void Importer::TakeOutputAnswer(const ScriptLine& line) {
  const std::optional<long> slot = NumberAt(line, 0);
  // The range is tested before the two arrays are indexed. A label before its question, or a
  // second one for the same answer, is listed and the first stays.
  if (!line.quoted || line.words.size() != 1 || !slot || *slot < 1 || *slot > kMostQuestions ||
      !asked_[static_cast<std::size_t>(*slot)] || labelled_[static_cast<std::size_t>(*slot)])
    return NotKept(line, "a label goes with a question asked before it, once");
  std::string_view label = line.text;
  if (label.ends_with(' ')) label.remove_suffix(1);
  // Kept with its padding, because Finish judges from all labels together whether they are
  // right-aligned.
  labels_.emplace_back(label);
  Bind(line.number, SourceRole::Label, static_cast<int>(*slot));
  QuestionOf(static_cast<int>(*slot)).outputLabel.Assign(label);  // justification is undone at the end
  labelled_[static_cast<std::size_t>(*slot)] = true;
}

// The review: ClearScreen, each label and answer, the prompt, the choice,
// and If 20 = "Y" around the OutputAnswer lines, security and flags.
void Importer::TakeReview(const ScriptLine& line) {
  using C = ScriptCommand;
  // A missing or unreadable number gives 0, which is no answer, so the tests below fail without a
  // case of their own.
  const auto slotOf = [&line](std::size_t i) { return NumberAt(line, i).value_or(0); };
  switch (review_) {
    case Review::Listing:
      // Has to come before the label test, which takes any quoted Display.
      if (Is(line, C::Display) && line.quoted && line.text == kSavePrompt) {
        reviewLabel_.reset();
        review_ = Review::Prompted;
        return;
      }
      // One label waits for its ListAnswer; a second Display before that is listed.
      if (Is(line, C::Display) && line.quoted && !reviewLabel_) return void(reviewLabel_ = line);
      if (Is(line, C::ListAnswer) && reviewLabel_ && slotOf(0) >= 1 && slotOf(0) <= kMostQuestions &&
          asked_[static_cast<std::size_t>(slotOf(0))])
        return void(reviewLabel_.reset());
      if (Is(line, C::ChangeColor)) return;
      break;
    case Review::Prompted:
      if (Is(line, C::GetChoice) && line.words.size() == 2 && line.words[0] == "YN" && slotOf(1) == 20) {
        review_ = Review::Chosen;
        return;
      }
      break;
    case Review::Chosen:
      if (Is(line, C::If) && line.words.size() == 2 && slotOf(0) == 20 && line.words[1] == "=" && line.text == "Y") {
        review_ = Review::Inside;
        // Set as soon as the If is met, but not final: Finish takes it back when the EndIf that
        // closes the review never comes.
        import_.switches.askBeforeSaving = true;
        import_.seen.askBeforeSaving = keptAny_ = true;
        return;
      }
      break;
    case Review::Inside:
      if (Is(line, C::OutputAnswer)) return TakeOutputAnswer(line);
      if (Is(line, C::EndIf)) return void(review_ = Review::Closed);
      break;
    default:
      break;
  }
  NotKept(line, "no part of the review of the answers");
}

void Importer::TakeSetting(const ScriptLine& line) {
  if (Is(line, ScriptCommand::SetSecurity)) {
    const std::optional<long> level = NumberAt(line, 0);
    if (!level || line.words.size() != 1 || *level < 1 || *level > 32767)
      return NotKept(line, "a questionnaire's security is 1 to 32767");
    // The limit of 32767 is the largest value of the 16-bit field, so the cast keeps the number.
    Q().security = static_cast<std::int16_t>(*level);
    keptAny_ = true;
    return;
  }
  const bool pair = !line.quoted && line.words.size() == 2 && line.words[0].size() == 2;
  // Clearing bit 0x20 makes an ASCII letter upper case: 'c' (0x63) becomes 'C' (0x43).
  const char letter = pair ? static_cast<char>(line.words[0][0] & ~0x20) : '\0';
  const char number = pair ? line.words[0][1] : '\0';
  const bool on = pair && EqualsIgnoringCase(line.words[1], "ON"),
             off = pair && EqualsIgnoringCase(line.words[1], "OFF");
  if (letter < 'A' || letter > 'D' || number < '1' || number > '8' || (!on && !off))
    return NotKept(line, "a questionnaire sets flags A1 to D8, one a line, ON or OFF");
  // Stored as 1 for ON and 2 for OFF, by letter and digit from 0: C5 ON sets element [2][4] to 1.
  // A later line for the same flag overwrites it.
  Q().flagActions[static_cast<std::size_t>(letter - 'A')][static_cast<std::size_t>(number - '1')] = on ? 1 : 2;
  keptAny_ = true;
}

// A header centred by the script: the blanks in front are what centring
// gives for the rest. Returns the rest, or nullopt.
std::optional<std::string> Uncentred(const std::string& written) {
  const std::size_t blanks = written.find_first_not_of(' ');
  if (blanks == std::string::npos || written.size() >= 61) return std::nullopt;
  // Counts down from all the leading blanks because the header itself may begin with some.
  // "Survey" after 37 blanks fits at once, (80 - 6) / 2 = 37. After 38 blanks, 38 and 37 fail, but
  // 36 fits a rest of 8 characters, (80 - 8) / 2 = 36, so the header is "  Survey" with its two
  // blanks.
  for (std::size_t n = blanks; n >= 1; --n)
    if (n == (80 - (written.size() - n)) / 2) return written.substr(n);
  return std::nullopt;
}

void ReadHeaders(Questionnaire& q, const std::vector<std::string>& written) {
  std::vector<std::string> plain;
  // All headers must be centred or none counts as such, since one switch covers them all. A single
  // one that doesn't fit stores every header as written, with "N".
  for (const std::string& h : written) {
    const std::optional<std::string> rest = Uncentred(h);
    if (!rest) break;
    plain.push_back(*rest);
  }
  const bool centred = !written.empty() && plain.size() == written.size();
  q.centerHeaders.Assign(centred ? "Y" : "N");
  for (std::size_t i = 0; i < written.size(); ++i) q.headers[i].Assign(centred ? plain[i] : written[i]);
}

// The asking sequence lists every question once, in order: a question the
// script doesn't ask stands before the next one it does. An If block of
// nothing but security and flag changes is a consequence, and goes after
// the answers. What the model can't hold as read is left out, listed.
void Importer::BuildSequences() {
  // Questions are passed over because the questionnaire holds them by number whatever becomes of
  // the sequence.
  const auto notKeptAll = [this](const std::vector<std::pair<SequenceItem, int>>& items, const char* why) {
    for (const auto& [item, line] : items)
      if (item.kind != ItemKind::Question) NotKeptAt(line, why);
  };
  // Past this point both depths are 0, and since they never went negative, each If has its own
  // EndIf. The search for the end of a block below relies on that.
  if (askingDepth_ > 0 || reviewDepth_ > 0) {
    notKeptAll(asking_, "a condition or step of a script whose If blocks don't close (left out)");
    notKeptAll(after_, "a condition of a script whose If blocks don't close (left out)");
    return;
  }
  std::vector<std::pair<SequenceItem, int>> asking;
  for (std::size_t i = 0; i < asking_.size(); ++i) {
    if (asking_[i].first.kind != ItemKind::If) {
      asking.push_back(asking_[i]);
      continue;
    }
    std::size_t end = i;
    bool consequences = true;
    // Finds the EndIf of the If at i by counting nested blocks, and notes whether a question or
    // step stands anywhere inside.
    for (int depth = 0; end < asking_.size(); ++end) {
      const ItemKind k = asking_[end].first.kind;
      if (k == ItemKind::Question || k == ItemKind::WaitEnter || k == ItemKind::DisplayFile) consequences = false;
      if (k == ItemKind::If) ++depth;
      if (k == ItemKind::EndIf && --depth == 0) break;
    }
    std::vector<std::pair<SequenceItem, int>>& to = consequences ? after_ : asking;
    // Finish must have settled askBeforeSaving before this. With a review, the after-answers
    // conditions are those read inside it, so a block among the questions stays where it is.
    if (consequences && !import_.switches.askBeforeSaving) {
      to.insert(to.end(), asking_.begin() + static_cast<long>(i), asking_.begin() + static_cast<long>(end) + 1);
      i = end;
    } else {
      // Only the If itself is copied; the loop then visits the block's items one by one, so a
      // nested If is judged on its own.
      asking.push_back(asking_[i]);
    }
  }
  // In order means each question number is above the one before it: 1, 2, 5 passes and 2, 1
  // doesn't.
  int next = 1;
  bool ordered = true;
  for (const auto& [item, line] : asking) {
    if (item.kind != ItemKind::Question) continue;
    ordered = ordered && item.number >= next;
    next = item.number + 1;
  }
  const int count = E().QuestionCount();
  std::vector<SequenceItem> items;
  next = 1;
  for (const auto& [item, line] : asking) {
    // Fills the gaps: a script that asks 1 and 4 gets 2 and 3 put in just before 4.
    if (item.kind == ItemKind::Question)
      for (; next < item.number; ++next) items.push_back({ItemKind::Question, next, false, {}});
    items.push_back(item);
    if (item.kind == ItemKind::Question) next = item.number + 1;
  }
  for (; next <= count; ++next) items.push_back({ItemKind::Question, next, false, {}});
  // With the order lost there is no sequence to put steps and conditions in, so they are listed
  // and the sequence is emptied; the questions stay.
  if (!ordered) {
    notKeptAll(asking, "a step or condition of a script that asks its answers out of order (left out)");
    items.clear();
  }
  E().asking = std::move(items);
  for (const auto& [item, line] : after_) E().afterAnswers.push_back(item);
  E().Normalise();
  std::string problem = ExtensionProblem(Q(), E());
  // Gives up as little as possible: the after-answers conditions go first, and the asking sequence
  // only if a problem remains without them.
  if (!problem.empty() && !E().afterAnswers.empty()) {
    notKeptAll(after_, ("a condition the questionnaire can't hold: " + problem + " (left out)").c_str());
    E().afterAnswers.clear();
    problem = ExtensionProblem(Q(), E());
  }
  if (!problem.empty()) {
    notKeptAll(asking, ("a condition or step the questionnaire can't hold: " + problem + " (left out)").c_str());
    E().asking.clear();
  }
  E().Normalise();
}

// The order matters: leftovers are listed first, the switches are settled from the review,
// headers, markoffs and labels, and BuildSequences runs after that because it reads
// askBeforeSaving.
ScriptImport Importer::Finish() {
  DropPendingText();
  // A review that never closed counts as none, which undoes the switch TakeReview may have set.
  if (review_ != Review::None && review_ != Review::Closed) {
    NotKeptAt(reviewLine_, "ClearScreen (the review of the answers that starts here is not complete; it is left out)");
    import_.switches.askBeforeSaving = false;
    import_.seen.askBeforeSaving = true;
  } else if (review_ == Review::None) {
    import_.switches.askBeforeSaving = false;
    import_.seen.askBeforeSaving = true;
  }
  // Headers get their roles only here, because an Ask can still take the last one back as its
  // prompt.
  ReadHeaders(Q(), headers_);
  for (std::size_t i = 0; i < headerLines_.size(); ++i)
    Bind(headerLines_[i], SourceRole::Header, static_cast<int>(i) + 1);
  // Holds only when all typed questions agree. A mix, or no such question, leaves the caller's
  // switch and marks nothing as seen.
  if (sawMarkoff_ != sawPlainQuestion_) {
    import_.switches.useMarkoffs = sawMarkoff_;
    import_.seen.useMarkoffs = true;
  }
  // Right-aligned labels are all 20 characters; one that isn't says they
  // are not, one with blanks in front says they are.
  const bool all20 = std::all_of(labels_.begin(), labels_.end(), [](const std::string& l) { return l.size() == 20; });
  const bool padded =
      std::any_of(labels_.begin(), labels_.end(), [](const std::string& l) { return l.front() == ' '; });
  // Labels that all fill 20 characters without a blank in front look the same either way, so they
  // leave the switch alone.
  if (!labels_.empty() && (!all20 || padded)) {
    import_.switches.justifyLabels = all20;
    import_.seen.justifyLabels = true;
  }
  // The padding is the writer's work, not part of the label, so it is taken off. A label of blanks
  // alone stays.
  if (import_.switches.justifyLabels)
    for (int n = 1; n <= E().QuestionCount(); ++n) {
      Question& question = QuestionAt(Q(), E(), n);
      const std::string label = question.outputLabel.Str();
      const std::size_t first = label.find_first_not_of(' ');
      if (first != std::string::npos && first > 0) question.outputLabel.Assign(label.substr(first));
    }
  for (int slot = 1; slot <= E().QuestionCount(); ++slot)
    if (asked_[static_cast<std::size_t>(slot)] && !labelled_[static_cast<std::size_t>(slot)])
      NotKeptAt(askLine_[static_cast<std::size_t>(slot)],
                "Ask (answer " + std::to_string(slot) + " has no OutputAnswer label; Save leaves the question out)");
  // With a review, answer 20 takes the Y or N to the save prompt, which leaves 19 for questions.
  Q().questionLimit = import_.switches.askBeforeSaving ? 19 : 20;
  BuildSequences();
  // Entries were added out of line order, since a dropped text is reported only at a later line
  // and Finish adds more at the end.
  std::sort(import_.keptAsWritten.begin(), import_.keptAsWritten.end(),
            [](const LineNotKept& a, const LineNotKept& b) { return a.line < b.line; });
  import_.ok = keptAny_;
  if (!import_.ok)
    import_.refusal = "holds no questionnaire: no header, question, security or flag a questionnaire keeps";
  // Moves the result out, so the Importer is spent afterwards; roles_ is not part of it and can
  // still be read.
  return std::move(import_);
}

}  // namespace

// A Display line as the board shows its text: a backtick the board reads as
// a code is written doubled, and is one backtick.
std::optional<std::string> ShownDisplayLine(std::string_view raw, Board board) {
  // No value means the line can be read as it stands, and the caller keeps its own view.
  if (DescriptionOf(board).backtick != TextReading::Code || raw.find("``") == std::string_view::npos)
    return std::nullopt;
  const ScriptLine parsed = ParseLine(0, raw);
  if (!Is(parsed, ScriptCommand::Display)) return std::nullopt;
  std::string shown;
  // Takes backticks in pairs from the left: two become one, three become two, and a single one
  // stays.
  for (std::size_t i = 0; i < raw.size(); ++i) {
    shown += raw[i];
    if (raw[i] == '`' && i + 1 < raw.size() && raw[i + 1] == '`') ++i;
  }
  return shown;
}

ScriptImport ImportScript(std::string_view bytes, const ScriptSwitches& fallback, Board board) {
  // The input with its end-of-file mark, needed at the end to compare with what saving would
  // write.
  const std::string_view whole = bytes;
  ScriptSource source;
  source.present = true;
  source.board = board;
  const std::size_t lastText = bytes.find_last_not_of("\x1a\r\n");
  // The mark is the first Ctrl-Z after the last byte that is not a Ctrl-Z, CR or LF. In "Quit\r\n"
  // followed by two Ctrl-Z the last text byte is at 3 and the mark at 6, and both bytes go to the
  // tail. A Ctrl-Z with text after it is no mark.
  const std::size_t mark = bytes.find('\x1a', lastText == std::string_view::npos ? 0 : lastText + 1);
  std::vector<LineNotKept> lost;
  if (mark != std::string_view::npos) {
    source.tail = bytes.substr(mark);
    if (source.tail.size() > kLongestKeptLine) {
      lost.push_back({0, "the " + std::to_string(source.tail.size()) +
                             " bytes from the DOS end-of-file mark on (over " + std::to_string(kLongestKeptLine) +
                             "; no board reads past the mark)"});
      source.tail = "\x1a";
    }
    bytes = bytes.substr(0, mark);
  }
  Importer importer(fallback, board);
  // Lines read otherwise for the board; the importer keeps views into them.
  std::deque<std::string> rewritten;
  int number = 0;
  bool command = false, first = false;
  while (!bytes.empty()) {
    const std::size_t lf = bytes.find('\n');
    std::string_view raw = bytes.substr(0, lf);
    bytes.remove_prefix(lf == std::string_view::npos ? bytes.size() : lf + 1);
    std::string_view end = lf == std::string_view::npos ? "" : "\n";
    // A CR belongs to the line end only before an LF; at the end of the bytes without one it stays
    // in the line. The line end is stored apart so each line keeps its own.
    if (lf != std::string_view::npos && raw.ends_with('\r')) {
      raw.remove_suffix(1);
      end = "\r\n";
    }
    ++number;
    if (raw.size() > kLongestKeptLine) {
      // No board reads a line this long as one line; it can't be kept.
      std::string shown = Cp437ToUtf8(raw.substr(0, 60)) + "\xE2\x80\xA6";
      lost.push_back({number, shown + " (a line of " + std::to_string(raw.size()) + " bytes; the boards read " +
                                  "at most 299 of a line)"});
      // The placeholder keeps entry i at line i + 1, which the roles below need; its number of -1
      // marks it for removal once they are set.
      source.lines.push_back({SourceRole::Kept, -1, {}, {}, std::string(end)});
      continue;
    }
    source.lines.push_back({SourceRole::Kept, 0, {}, std::string(raw), std::string(end)});
    const std::size_t start = raw.find_first_not_of(' ');
    // Blank lines and comments are stored but don't reach the importer, so they break no question
    // apart.
    if (start == std::string_view::npos || raw[start] == ';') continue;
    // The copies sit in a deque because adding to its end doesn't move the strings already there;
    // in a vector that grows, the importer's views could be left dangling.
    if (std::optional<std::string> shown = ShownDisplayLine(raw, board))
      raw = rewritten.emplace_back(std::move(*shown));
    const ScriptLine parsed = ParseLine(number, raw);
    // A script starts with a command of the boards, as LooksLikeScript says.
    if (!first) command = parsed.form != nullptr;
    first = true;
    importer.Take(parsed);
  }
  ScriptImport import = importer.Finish();
  // Filled by Bind during Take and Finish, so it is complete only now. The numbers count from 1,
  // as the loop above did.
  const std::map<int, std::pair<SourceRole, int>>& roles = importer.roles_;
  import.notKept = std::move(lost);
  // A script of nothing the questionnaire holds still opens, its lines kept
  // as written, when it starts as a script does.
  if (!import.ok && command) {
    import.ok = true;
    import.refusal.clear();
  }
  // Refused without source lines, as there is no questionnaire to attach them to.
  if (!import.ok) return import;
  // A script Save writes the same again from the questionnaire alone (one
  // of this program's own, with the switches it is saved with) needs no
  // lines kept.
  if (import.notKept.empty() && ScriptRefusals(import.questionnaire, import.extension, fallback, board).empty() &&
      ScriptBytes(import.questionnaire, import.extension, fallback, board) == whole)
    return import;
  for (const auto& [line, role] : roles) {
    SourceLine& kept = source.lines[static_cast<std::size_t>(line - 1)];
    kept.role = role.first;
    kept.number = role.second;
  }
  // A line the questionnaire doesn't hold at all is a locked step: a blank
  // line, a comment, and each line kept as written that holds no field.
  for (const LineNotKept& kept : import.keptAsWritten)
    if (kept.line >= 1 && static_cast<std::size_t>(kept.line) <= source.lines.size()) {
      SourceLine& line = source.lines[static_cast<std::size_t>(kept.line - 1)];
      // Only a line with no role is locked. One that was listed but still gave a field, such as an
      // Ask whose length was cut to 99, keeps its role and stays editable.
      if (line.role == SourceRole::Kept) line.role = SourceRole::Locked;
    }
  for (SourceLine& line : source.lines) {
    const std::size_t first = line.bytes.find_first_not_of(' ');
    if (line.role == SourceRole::Kept && line.number == 0 && (first == std::string::npos || line.bytes[first] == ';'))
      line.role = SourceRole::Locked;
  }
  // A line too long to keep goes; the others stay in their places.
  std::erase_if(source.lines, [](const SourceLine& l) { return l.number < 0; });
  import.extension.source = std::move(source);
  SetSourceValues(import.questionnaire, import.extension);
  return import;
}

// Takes the name after the last "/" up to the first dot, and keeps upper-case letters, "-" and
// "_", 8 at most. "lists/new-users.q-a" gives NEW-USER, "poll2.q-a" gives POLL, and a name with
// nothing usable gives FILENAME.
std::string OutputNameFromFileName(std::string_view fileName) {
  const std::size_t slash = fileName.find_last_of('/');
  if (slash != std::string_view::npos) fileName.remove_prefix(slash + 1);
  fileName = fileName.substr(0, fileName.find('.'));
  std::string name;
  for (char c : fileName) {
    if (name.size() == 8) break;
    c = UpperAscii(c);
    if ((c >= 'A' && c <= 'Z') || c == '-' || c == '_') name += c;
  }
  return name.empty() ? "FILENAME" : name;
}

// The line is 0 when the entry is about the bytes after the end-of-file mark.
std::string FormatNotKept(std::string_view fileName, const LineNotKept& line) {
  return std::string(fileName) + ":" + std::to_string(line.line) + ": not kept: " + line.what;
}

std::string FormatKept(std::string_view fileName, const LineNotKept& line) {
  return std::string(fileName) + ":" + std::to_string(line.line) + ": kept as written: " + line.what;
}

// Compares only the switches the script gave evidence for, and names the script's side: "markoffs
// on, justified labels off". Empty when nothing seen differs.
std::string SwitchDifferences(const ScriptImport& import, const ScriptSwitches& configured) {
  std::string differences;
  const auto add = [&differences](bool seen, bool script, bool config, const char* name) {
    if (!seen || script == config) return;
    if (!differences.empty()) differences += ", ";
    differences += std::string(name) + (script ? " on" : " off");
  };
  add(import.seen.useMarkoffs, import.switches.useMarkoffs, configured.useMarkoffs, "markoffs");
  add(import.seen.askBeforeSaving, import.switches.askBeforeSaving, configured.askBeforeSaving, "ask before saving");
  add(import.seen.justifyLabels, import.switches.justifyLabels, configured.justifyLabels, "justified labels");
  return differences;
}

bool IsScriptFileName(std::string_view path) {
  return path.size() >= 4 && EqualsIgnoringCase(path.substr(path.size() - 4), ".Q-A");
}

// Works on the start of a file as well as on a whole one. Each complete line must end in CR LF and
// hold no control byte but a tab, and the first command word must be a known one; later commands
// are not looked up.
bool LooksLikeScript(std::string_view bytes) {
  bool commandSeen = false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) break;  // the last line may be cut off
    // The test for an empty line comes first, so that bytes[end - 1] is never read before the
    // start of the line.
    if (end == start || bytes[end - 1] != '\r') return false;
    const std::string_view line = bytes.substr(start, end - 1 - start);
    start = end + 1;
    for (const char c : line)
      if (static_cast<unsigned char>(c) < 32 && c != '\t') return false;
    const std::size_t first = line.find_first_not_of(" \t");
    if (commandSeen || first == std::string_view::npos || line[first] == ';') continue;
    // With no blank after the word the count is far too large, and substr stops at the end of the
    // line.
    const std::string_view word = line.substr(first, line.find_first_of(" \t", first) - first);
    if (FindCommandForm(word) == nullptr) return false;
    commandSeen = true;
  }
  // Blank lines and comments alone don't make a script.
  return commandSeen;
}

Result<ScriptImport> ImportScriptFile(const std::string& hostPath, const ScriptSwitches& fallback, Board board) {
  // Asks for one byte more than the limit, so that a file of exactly the limit can be told from a
  // larger one.
  const Result<std::string> read = ReadRegularFile(hostPath, kLargestImportedScript + 1);
  if (!read) return read.error();
  if (read->size() > kLargestImportedScript) return Error{0, "is over 1 MB; a questionnaire script is a few kilobytes"};
  ScriptImport import = ImportScript(*read, fallback, board);
  if (!import.ok) return Error{0, import.refusal};
  import.questionnaire.outputName.Assign(OutputNameFromFileName(hostPath));
  return import;
}
