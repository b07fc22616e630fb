/*
 * Checks and edits what a questionnaire holds beyond its plain questions: answer forms, conditions
 * and steps in the asking sequence, and changes made after the answers. Both sequences are flat
 * lists in which If, Else and EndIf mark nested blocks, so the helpers find their way by counting
 * depth. SetOwnCondition, SetConditionEnd and SetStepBefore edit a copy from AskingSequence, store
 * it back and call Normalise, which drops a list that says no more than the plain order.
 * ExtensionProblem is the full check; the editing functions don't run it.
 */
#include "questionnaire/questionnaire_extension.h"

#include <algorithm>

#include "text/ascii_case.h"

namespace {

// Small letters are refused because FindOption folds the wanted key to upper case: an option
// stored as 'a' could not be found.
bool IsOptionKey(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }

std::string Where(int number) { return "question " + std::to_string(number) + ": "; }

bool IsPlainValue(std::string_view text, std::size_t longest) {
  if (text.empty() || text.size() > longest) return false;
  return std::all_of(text.begin(), text.end(), [](char c) { return IsPlainValueChar(static_cast<unsigned char>(c)); });
}

std::string FormProblem(const QuestionForm& form, int number) {
  if (form.kind != QuestionKind::Choice && !form.options.empty()) return Where(number) + "only a choice has options";
  if (form.kind != QuestionKind::FreeText && form.capitalise)
    return Where(number) + "only a free-text answer is capitalised";
  if (form.kind != QuestionKind::Choice) return "";
  if (form.options.empty()) return Where(number) + "a choice without options";
  if (form.options.size() > static_cast<std::size_t>(kMostOptions))
    return Where(number) + "more than " + std::to_string(kMostOptions) + " options";
  std::array<bool, 128> seen{};
  for (const ChoiceOption& option : form.options) {
    if (!IsOptionKey(option.key)) return Where(number) + "an option key is not one of 0-9 and A-Z";
    // The index stays inside the array because IsOptionKey has let only digits and capitals
    // through, the highest being 'Z' at 90.
    if (seen[static_cast<unsigned char>(option.key)])
      return Where(number) + "option key " + std::string(1, option.key) + " is repeated";
    seen[static_cast<unsigned char>(option.key)] = true;
  }
  return "";
}

// Walks a sequence: blocks, where conditions look, which items may stand.
class SequenceCheck {
 public:
  // Keeps references and a view, so both objects and the part's name must outlive the check.
  // questions is true for the asking sequence and false for the items after the answers. One
  // object serves one Run, as asked_ and open_ are not reset.
  SequenceCheck(const Questionnaire& q, const QuestionnaireExtension& e, std::string_view part, bool questions)
      : q_(q), e_(e), part_(part), questions_(questions) {}

  std::string Run(const std::vector<SequenceItem>& items) {
    int next = 1;  // the question number the asking sequence lists next
    for (const SequenceItem& item : items) {
      std::string problem = Item(item, next);
      if (!problem.empty()) return std::string(part_) + ": " + problem;
    }
    if (!open_.empty()) return std::string(part_) + ": an If without EndIf";
    // After questions 1 to n in order, next is n + 1. With 22 questions and a list that ends at
    // 21, next is still 22, and 22 is the one reported.
    if (questions_ && next != e_.QuestionCount() + 1)
      return std::string(part_) + ": question " + std::to_string(next) + " is not listed";
    return "";
  }

 private:
  std::string Item(const SequenceItem& item, int& next) {
    switch (item.kind) {
      case ItemKind::Question:
        if (!questions_) return "a question after the answers are recorded";
        if (item.number != next)
          return "question " + std::to_string(item.number) + " where question " + std::to_string(next) + " belongs";
        asked_[static_cast<std::size_t>(next)] = true;
        ++next;
        return "";
      case ItemKind::If:
        return If(item);
      case ItemKind::Else:
        if (open_.empty()) return "an Else without If";
        if (open_.back()) return "a second Else in one If";
        // Marks the innermost open If only; an If nested in either branch has an entry of its own
        // and may have its own Else.
        open_.back() = true;
        return "";
      case ItemKind::EndIf:
        if (open_.empty()) return "an EndIf without If";
        open_.pop_back();
        return "";
      case ItemKind::WaitEnter:
        return questions_ ? "" : "a pause after the answers are recorded";
      case ItemKind::DisplayFile:
        if (!questions_) return "a file shown after the answers are recorded";
        // IsPlainValue lets blanks through, as a condition's value may hold them, so a file name
        // is tested for them separately.
        return IsPlainValue(item.text, kLongestFileName) && item.text.find(' ') == std::string::npos
                   ? ""
                   : "a file name of 1 to 64 characters without blanks or quotes";
      case ItemKind::SetSecurity:
        // Any If around the item will do, and its Else branch too; what is refused is a change
        // that would run for every caller.
        if (open_.empty()) return "a security change outside an If";
        return item.number >= 1 && item.number <= 32000 ? "" : "a security level outside 1 to 32000";
      case ItemKind::SetFlag:
        if (open_.empty()) return "a flag change outside an If";
        return item.number >= 1 && item.number <= 32 ? "" : "a flag outside A1 to D8";
    }
    return "an item of no known kind";
  }

  std::string If(const SequenceItem& item) {
    const int n = item.number;
    const std::string on = "an If on answer " + std::to_string(n);
    // This test comes first because n indexes asked_ and selects the form below. IsAsked also
    // turns down an incomplete question or one above the run's limit, whose answer no caller
    // gives.
    if (n < 1 || n > e_.QuestionCount() || !IsAsked(q_, e_, n)) return on + ", which no question asks";
    // asked_ fills up as the walk passes the questions, so here it holds those listed before this
    // If, including those inside other blocks, whether or not their branch runs. After the answers
    // the order no longer matters.
    if (questions_ && !asked_[static_cast<std::size_t>(n)]) return on + ", which is asked only later";
    if (!IsPlainValue(item.text, kLongestConditionValue))
      return on + ": the value is 1 to 20 characters without quotes or backslashes";
    const QuestionForm& form = e_.Form(n);
    const bool key = item.text.size() == 1;
    // The value has to be a single character, in either case: "y" passes here and "a" passes below
    // for an option keyed 'A', since both tests fold it, while "Yes" fails.
    if (form.kind == QuestionKind::YesNo &&
        !(key && (UpperAscii(item.text[0]) == 'Y' || UpperAscii(item.text[0]) == 'N')))
      return on + ": a yes/no answer is Y or N";
    if (form.kind == QuestionKind::Choice && !(key && FindOption(form, item.text[0]) != nullptr))
      return on + ": the value is none of its option keys";
    // open_ holds the Ifs around this one, so nesting up to kDeepestCondition is accepted and one
    // more is refused.
    if (open_.size() == static_cast<std::size_t>(kDeepestCondition))
      return "Ifs nested deeper than " + std::to_string(kDeepestCondition);
    // Pushed only once the checks have passed; the matching EndIf pops it.
    open_.push_back(false);
    return "";
  }

  const Questionnaire& q_;
  const QuestionnaireExtension& e_;
  std::string_view part_;
  bool questions_;
  std::array<bool, kMostQuestions + 2> asked_{};
  std::vector<bool> open_;  // per open If: whether its Else was seen
};

}  // namespace

bool IsPlainValueChar(unsigned char c) { return c >= 32 && c <= 126 && c != '"' && c != '\\'; }

// Flags count from 1, eight to a letter: 9 gives 8 / 8 = 1, so 'B', and 8 % 8 + 1 = 1, so "B1"; 32
// gives "D8". The range 1 to 32 is up to the caller.
std::string FlagName(int flag) {
  return std::string(1, static_cast<char>('A' + (flag - 1) / 8)) + std::to_string((flag - 1) % 8 + 1);
}

// A stored asking sequence counts as content even if it lists the plain order, so the answer is
// right only after Normalise.
bool QuestionnaireExtension::Empty() const {
  return moreQuestions.empty() && asking.empty() && afterAnswers.empty() && !source.present &&
         std::all_of(forms.begin(), forms.end(), [](const QuestionForm& f) { return f.IsDefault(); });
}

// The result is a copy. Positions found in it fit e.asking only when a sequence is stored, which
// is why the editing functions store the whole list back.
std::vector<SequenceItem> QuestionnaireExtension::AskingSequence() const {
  if (!asking.empty()) return asking;
  std::vector<SequenceItem> items;
  for (int n = 1; n <= QuestionCount(); ++n) items.push_back({ItemKind::Question, n, false, {}});
  return items;
}

// No stored list means the plain order 1, 2, 3 and so on. Dropping an equal list lets an extension
// that was edited back count as Empty, and lets the order follow QuestionCount() by itself.
void QuestionnaireExtension::Normalise() {
  std::vector<SequenceItem> plain;
  for (int n = 1; n <= QuestionCount(); ++n) plain.push_back({ItemKind::Question, n, false, {}});
  if (asking == plain) asking.clear();
}

// Questions 1 to 20 are in the Questionnaire, the rest in moreQuestions from index 0: question 21
// is at 21 - 20 - 1 = 0. The number is not checked here, so it has to name an existing question.
const Question& QuestionAt(const Questionnaire& q, const QuestionnaireExtension& e, int number) {
  return number <= kQuestionSlots ? q.Slot(number)
                                  : e.moreQuestions[static_cast<std::size_t>(number - kQuestionSlots - 1)];
}

Question& QuestionAt(Questionnaire& q, QuestionnaireExtension& e, int number) {
  return number <= kQuestionSlots ? q.Slot(number)
                                  : e.moreQuestions[static_cast<std::size_t>(number - kQuestionSlots - 1)];
}

bool IsAsked(const Questionnaire& q, const QuestionnaireExtension& e, int number) {
  if (number < 1 || number > e.QuestionCount()) return false;
  // The limit applies to the first 20 slots alone: at 19, question 20 is not asked, but a complete
  // question 21 still is.
  const int limit = q.questionLimit < kQuestionSlots ? q.questionLimit : kQuestionSlots;
  if (number <= kQuestionSlots && number > limit) return false;
  return IsComplete(QuestionAt(q, e, number));
}

std::vector<int> AskedQuestions(const Questionnaire& q, const QuestionnaireExtension& e) {
  std::vector<int> asked;
  for (int n = 1; n <= e.QuestionCount(); ++n)
    if (IsAsked(q, e, n)) asked.push_back(n);
  return asked;
}

// The result points into form.options and holds only until the options change; it is null when no
// option has the key.
const ChoiceOption* FindOption(const QuestionForm& form, char key) {
  for (const ChoiceOption& option : form.options)
    if (option.key == UpperAscii(key)) return &option;
  return nullptr;
}

// Unasked questions are left out, so a position here need not match the question number: when
// question 2 is incomplete, the second entry may be question 3, and it carries 3 as its number.
std::vector<QuestionDescription> DescribeQuestions(const Questionnaire& q, const QuestionnaireExtension& e) {
  std::vector<QuestionDescription> questions;
  for (int n : AskedQuestions(q, e)) {
    const Question& question = QuestionAt(q, e, n);
    const QuestionForm& form = e.Form(n);
    questions.push_back({n, form.kind, question.questionText.Str(), question.outputLabel.Str(), form.options});
  }
  return questions;
}

std::string ExtensionProblem(const Questionnaire& q, const QuestionnaireExtension& e) {
  // Tested before the walks, whose asked_ array is sized by kMostQuestions.
  if (e.QuestionCount() > kMostQuestions) return "more than " + std::to_string(kMostQuestions) + " questions";
  for (int n = 1; n <= kMostQuestions; ++n) {
    // The loop runs past QuestionCount() to find settings left on a number that has no question.
    if (n > e.QuestionCount() && !e.Form(n).IsDefault()) return Where(n) + "no such question";
    if (std::string problem = FormProblem(e.Form(n), n); !problem.empty()) return problem;
  }
  if (std::string problem = SequenceCheck(q, e, "asking", true).Run(e.AskingSequence()); !problem.empty())
    return problem;
  return SequenceCheck(q, e, "after the answers", false).Run(e.afterAnswers);
}

namespace {

// items.size() stands for "not listed"; callers have to test for it before they use the result as
// an index.
std::size_t QuestionIndex(const std::vector<SequenceItem>& items, int number) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].kind == ItemKind::Question && items[i].number == number) return i;
  return items.size();
}

bool IsStep(const SequenceItem& item) { return item.kind == ItemKind::WaitEnter || item.kind == ItemKind::DisplayFile; }

// The EndIf that closes the If at open, and whether an Else stands at its
// level; false when the If is not closed.
bool BlockEnd(const std::vector<SequenceItem>& items, std::size_t open, std::size_t& close, bool& hasElse) {
  hasElse = false;
  int depth = 0;
  for (std::size_t i = open + 1; i < items.size(); ++i) {
    if (items[i].kind == ItemKind::If) ++depth;
    if (items[i].kind == ItemKind::Else && depth == 0) hasElse = true;
    // The depth drops at an EndIf, and the one met at depth 0 is the match. In If, If, EndIf,
    // EndIf, seen from the first If, depth rises to 1, the first EndIf takes it back to 0 and the
    // second one matches.
    if (items[i].kind == ItemKind::EndIf && depth-- == 0) {
      close = i;
      return true;
    }
  }
  return false;
}

// The block the question's item at stands in directly, when it is a plain
// one (If ... EndIf without Else): the question's condition, which it may
// share with a run of questions. As [if, endif] indexes.
bool ConditionBlock(const std::vector<SequenceItem>& items, std::size_t at, std::size_t& open, std::size_t& close) {
  if (at >= items.size()) return false;
  int depth = 0;
  for (std::size_t i = at; i-- > 0;) {
    if (items[i].kind == ItemKind::EndIf) ++depth;
    if (items[i].kind == ItemKind::Else && depth == 0) return false;  // in an Else: no condition of its own
    if (items[i].kind != ItemKind::If) continue;
    // Walking backwards, an EndIf enters a block that ended before the question and its If leaves
    // it again. For question 4 behind If, question 3, EndIf, depth goes to 1 and back to 0, no If
    // is left, and the result is false.
    if (depth-- > 0) continue;
    bool hasElse = false;
    // An If with an Else doesn't count as the question's own, even from its first branch, so
    // SetOwnCondition puts a new If inside it and leaves both branches alone. close may have been
    // changed although the result is false.
    if (!BlockEnd(items, i, close, hasElse) || hasElse) return false;
    open = i;
    return true;
  }
  return false;
}

// The If of the question's condition when the question is the first item
// inside it: its step stands before that If.
bool BeginsBlock(const std::vector<SequenceItem>& items, std::size_t at, std::size_t& open) {
  // Of several questions sharing an If, only the first can qualify. A later one, or one with a
  // step between it and the If, has its step inside the block.
  std::size_t close = 0;
  return at > 0 && ConditionBlock(items, at, open, close) && open == at - 1;
}

}  // namespace

// Gives the keys in the order 1 to 9, A to Z, 0: index 0 is '1', 9 is 'A', 34 is 'Z', 35 is '0'.
// Larger indexes give '0' again, so keys are distinct only for the first 36.
char OptionKeyAt(std::size_t index) {
  if (index < 9) return static_cast<char>('1' + index);
  if (index < 35) return static_cast<char>('A' + (index - 9));
  return '0';
}

// Looks at the innermost block only. A question directly in an Else, or in an If that has one,
// gives the default condition even if it is asked conditionally.
QuestionCondition OwnCondition(const QuestionnaireExtension& e, int number) {
  const std::vector<SequenceItem> items = e.AskingSequence();
  std::size_t open = 0, close = 0;
  if (!ConditionBlock(items, QuestionIndex(items, number), open, close)) return {};
  return {items[open].number, items[open].text};
}

void SetOwnCondition(QuestionnaireExtension& e, int number, const QuestionCondition& condition) {
  std::vector<SequenceItem> items = e.AskingSequence();
  const std::size_t at = QuestionIndex(items, number);
  if (at == items.size()) return;
  std::size_t open = 0, close = 0;
  if (ConditionBlock(items, at, open, close)) {
    // The condition of the question's run changes, or goes for all of it.
    if (condition.answer > 0) {
      items[open].number = condition.answer;
      items[open].text = condition.value;
    } else {
      // The EndIf goes first: it lies behind the If, so open still points at the right item.
      items.erase(items.begin() + static_cast<long>(close));
      items.erase(items.begin() + static_cast<long>(open));
    }
  } else if (condition.answer > 0) {
    // The step before the question stays before the If, so it runs either way.
    items.insert(items.begin() + static_cast<long>(at) + 1, SequenceItem{ItemKind::EndIf, 0, false, {}});
    // The EndIf is already in, so this If pushes the question back and lands in front of it: with
    // the question at 2, the EndIf went in at 3, and now If, question and EndIf are at 2, 3 and 4.
    items.insert(items.begin() + static_cast<long>(at),
                 SequenceItem{ItemKind::If, condition.answer, false, condition.value});
  }
  e.asking = std::move(items);
  e.Normalise();
}

QuestionRun ConditionRun(const QuestionnaireExtension& e, int number) {
  const std::vector<SequenceItem> items = e.AskingSequence();
  std::size_t open = 0, close = 0;
  if (!ConditionBlock(items, QuestionIndex(items, number), open, close)) return {};
  QuestionRun run;
  // Questions in nested blocks count as well: for If, 3, If, 4, EndIf, EndIf the run is 3 to 4
  // when asked for question 3, and 4 to 4 for question 4. A first of 0 means that none was met
  // yet.
  for (std::size_t i = open + 1; i < close; ++i) {
    if (items[i].kind != ItemKind::Question) continue;
    if (run.first == 0) run.first = items[i].number;
    run.last = items[i].number;
  }
  return run;
}

// Moves the end of the question's condition so that its run ends with question last. Gives "" on
// success, else the reason; e is assigned only at the end, so a refused change leaves it as it
// was.
std::string SetConditionEnd(QuestionnaireExtension& e, int number, int last) {
  std::vector<SequenceItem> items = e.AskingSequence();
  std::size_t open = 0, close = 0;
  if (!ConditionBlock(items, QuestionIndex(items, number), open, close))
    return "question " + std::to_string(number) + " is asked always";
  const QuestionRun run = ConditionRun(e, number);
  if (last < run.first) return "the condition starts at question " + std::to_string(run.first);
  if (last > e.QuestionCount()) return "there is no question " + std::to_string(last);
  std::string across = "a condition ending after question " + std::to_string(last) + " would cut across another";
  // open lies before the erased item and stays valid. Until the new EndIf is in, the block has no
  // end, so an EndIf met at its level below belongs to a block further out.
  items.erase(items.begin() + static_cast<long>(close));
  // The EndIf goes after the question, at the level of the If (after the
  // block of a condition of its own, when that ends with it).
  int depth = 0;
  bool seen = false;
  std::size_t end = items.size();
  // With If, 2, EndIf, 3 and last = 3, the list is now If, 2, 3; question 3 is met at index 2, end
  // becomes 3, and the EndIf is put behind it.
  for (std::size_t i = open + 1; i < items.size() && end == items.size(); ++i) {
    const SequenceItem& item = items[i];
    if (item.kind == ItemKind::If) ++depth;
    // This item ends a branch around the If, and the new EndIf would have to stand beyond it,
    // which would break the nesting.
    if ((item.kind == ItemKind::Else || item.kind == ItemKind::EndIf) && depth == 0) return across;
    if (item.kind == ItemKind::EndIf) --depth;
    if (item.kind == ItemKind::Question && item.number == last) seen = true;
    if (seen && depth == 0) end = i + 1;
  }
  // items.size() is also a proper place, namely when last is the final item; seen tells that case
  // from a question that was not met behind the If.
  if (end == items.size() && !seen) return across;
  items.insert(items.begin() + static_cast<long>(end), SequenceItem{ItemKind::EndIf, 0, false, {}});
  QuestionnaireExtension changed = e;
  changed.asking = std::move(items);
  // Ending behind a nested block can take in more than was asked for: with last = 4 and an inner
  // If over 4 and 5, the run would reach 5, so the change is refused.
  if (const int reached = ConditionRun(changed, run.first).last; reached != last)
    return "question " + std::to_string(last) + " has a condition going on to question " + std::to_string(reached);
  e = std::move(changed);
  e.Normalise();
  return "";
}

bool InOuterCondition(const QuestionnaireExtension& e, int number) {
  const std::vector<SequenceItem> items = e.AskingSequence();
  const std::size_t at = QuestionIndex(items, number);
  int depth = 0;
  for (std::size_t i = 0; i < at && i < items.size(); ++i) {
    if (items[i].kind == ItemKind::If) ++depth;
    if (items[i].kind == ItemKind::EndIf) --depth;
  }
  std::size_t open = 0, close = 0;
  // depth counts the Ifs open at the question, its own included, so its own is taken off: If, If,
  // question gives 2 > 1, and a single plain If gives 1 > 1. An If with an Else is not its own and
  // counts in full.
  return depth > (ConditionBlock(items, at, open, close) ? 1 : 0);
}

SequenceItem StepBefore(const QuestionnaireExtension& e, int number) {
  const std::vector<SequenceItem> items = e.AskingSequence();
  std::size_t at = QuestionIndex(items, number);
  std::size_t open = 0;
  // A question that begins its block has its step in front of the If, so the search moves there.
  // Only the item directly in front is looked at: of two steps in a row the nearer one is given.
  if (BeginsBlock(items, at, open)) at = open;
  if (at > 0 && at < items.size() && IsStep(items[at - 1])) return items[at - 1];
  return {};
}

void SetStepBefore(QuestionnaireExtension& e, int number, const SequenceItem& step) {
  std::vector<SequenceItem> items = e.AskingSequence();
  std::size_t at = QuestionIndex(items, number);
  if (at == items.size()) return;
  std::size_t open = 0;
  if (BeginsBlock(items, at, open)) at = open;
  if (at > 0 && IsStep(items[at - 1])) {
    items.erase(items.begin() + static_cast<long>(at) - 1);
    // The erased step stood in front of at, so the question or its If has moved down by one, and
    // the new step has to go in there.
    --at;
  }
  // With an item of another kind nothing is inserted, and the call has only removed the old step.
  if (IsStep(step)) items.insert(items.begin() + static_cast<long>(at), step);
  e.asking = std::move(items);
  e.Normalise();
}

namespace {

// The first block after the answers that tests the question and holds
// only changes: [if, endif].
bool ConsequenceBlock(const std::vector<SequenceItem>& items, int number, std::size_t& open, std::size_t& close) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].kind != ItemKind::If || items[i].number != number) continue;
    // The changes must run right up to an EndIf. A block that also holds an Else or a nested If is
    // passed over, and the search goes on with the next If on the question.
    std::size_t j = i + 1;
    while (j < items.size() && (items[j].kind == ItemKind::SetSecurity || items[j].kind == ItemKind::SetFlag)) ++j;
    if (j < items.size() && items[j].kind == ItemKind::EndIf) {
      open = i;
      close = j;
      return true;
    }
  }
  return false;
}

}  // namespace

AnswerConsequence ConsequenceOf(const QuestionnaireExtension& e, int number) {
  std::size_t open = 0, close = 0;
  if (!ConsequenceBlock(e.afterAnswers, number, open, close)) return {};
  AnswerConsequence c;
  c.value = e.afterAnswers[open].text;
  for (std::size_t i = open + 1; i < close; ++i) {
    const SequenceItem& item = e.afterAnswers[i];
    // The first level and the first flag are taken, with 0 for none. If a block holds two flags,
    // the second is not shown, and handing this result to SetConsequence drops it, as the block is
    // written anew.
    if (item.kind == ItemKind::SetSecurity && c.security == 0) c.security = item.number;
    if (item.kind == ItemKind::SetFlag && c.flag == 0) {
      c.flag = item.number;
      c.on = item.on;
    }
  }
  return c;
}

void SetConsequence(QuestionnaireExtension& e, int number, const AnswerConsequence& c) {
  std::vector<SequenceItem>& items = e.afterAnswers;
  std::size_t open = 0, close = 0;
  // A new block goes to the end; one that replaces an old block takes its place, so the order of
  // the blocks is kept.
  std::size_t at = items.size();
  if (ConsequenceBlock(items, number, open, close)) {
    items.erase(items.begin() + static_cast<long>(open), items.begin() + static_cast<long>(close) + 1);
    at = open;
  }
  // Without a value, or without any change to make, no block is written, and the call only removes
  // the old one.
  if (!c.value.empty() && (c.security > 0 || c.flag > 0)) {
    std::vector<SequenceItem> block = {{ItemKind::If, number, false, c.value}};
    if (c.security > 0) block.push_back({ItemKind::SetSecurity, c.security, false, {}});
    if (c.flag > 0) block.push_back({ItemKind::SetFlag, c.flag, c.on, {}});
    block.push_back({ItemKind::EndIf, 0, false, {}});
    items.insert(items.begin() + static_cast<long>(at), block.begin(), block.end());
  }
  e.Normalise();
}

namespace {

// Renumbers the questions and the answers the Ifs test by map (0: the
// question is gone), dropping what belonged to a question that is gone.
void Renumber(QuestionnaireExtension& e, int (*map)(int, int, int), int slot, int limit) {
  if (!e.asking.empty()) {
    std::vector<SequenceItem> items;
    std::vector<bool> dropped;  // per open If: whether it was dropped
    for (const SequenceItem& item : e.asking) {
      SequenceItem moved = item;
      // map is a plain function pointer, so the lambdas passed in can't capture anything; slot and
      // limit are handed on to them here.
      if (item.kind == ItemKind::Question || item.kind == ItemKind::If) moved.number = map(item.number, slot, limit);
      if (item.kind == ItemKind::If) dropped.push_back(moved.number == 0);
      // An Else or EndIf shares the fate of the innermost open If. What stands inside a dropped If
      // is kept, without that condition, unless it is dropped for itself.
      const bool drop = (item.kind == ItemKind::Question && moved.number == 0) ||
                        ((item.kind == ItemKind::If || item.kind == ItemKind::Else || item.kind == ItemKind::EndIf) &&
                         !dropped.empty() && dropped.back());
      // Popped only after drop is worked out, since the EndIf still needs the entry of its own If.
      if (item.kind == ItemKind::EndIf && !dropped.empty()) dropped.pop_back();
      if (!drop) items.push_back(moved);
    }
    e.asking = std::move(items);
  }
  std::vector<SequenceItem> after;
  for (std::size_t i = 0; i < e.afterAnswers.size(); ++i) {
    SequenceItem item = e.afterAnswers[i];
    if (item.kind == ItemKind::If) item.number = map(item.number, slot, limit);
    if (item.kind == ItemKind::If && item.number == 0) {  // the block goes, whatever it holds
      // Counts from the If itself, so depth is 1 after the first item and reaches 0 at the
      // matching EndIf. i stays on that EndIf, and the outer loop steps past it.
      for (int depth = 0; i < e.afterAnswers.size(); ++i) {
        if (e.afterAnswers[i].kind == ItemKind::If) ++depth;
        if (e.afterAnswers[i].kind == ItemKind::EndIf && --depth == 0) break;
      }
      continue;
    }
    after.push_back(item);
  }
  e.afterAnswers = std::move(after);
}

// Puts the question's plain item back into the asking sequence, before the
// item of the next question listed (and before its block and step).
void PlaceQuestion(QuestionnaireExtension& e, int number) {
  if (e.asking.empty()) return;
  std::size_t at = e.asking.size();
  for (std::size_t i = 0; i < e.asking.size(); ++i)
    if (e.asking[i].kind == ItemKind::Question && e.asking[i].number > number) {
      at = i;
      break;
    }
  std::size_t open = 0;
  // Placing 2 into 1, pause, If, 3, EndIf: question 3 is at index 3, its If at 2 and the pause at
  // 1, so 2 goes in at 1, and the pause and the condition stay with question 3.
  if (at < e.asking.size() && BeginsBlock(e.asking, at, open)) at = open;
  if (at > 0 && at <= e.asking.size() && IsStep(e.asking[at - 1])) --at;
  e.asking.insert(e.asking.begin() + static_cast<long>(at), SequenceItem{ItemKind::Question, number, false, {}});
}

}  // namespace

// Moves only the settings in e; the question texts in the Questionnaire are not touched here.
// Numbers above limit keep their place.
void InsertQuestionSlot(QuestionnaireExtension& e, int slot, int limit) {
  if (slot < 1 || slot > limit || limit > kQuestionSlots) return;
  if (!e.asking.empty() || !e.afterAnswers.empty()) {
    // With slot 3 and limit 20, 2 stays, 3 becomes 4, 19 becomes 20, and 20 falls out together
    // with the conditions on its answer.
    Renumber(
        e, [](int n, int k, int last) { return n < k || n > last ? n
                                               : n == last       ? 0
                                                                 : n + 1; }, slot, limit);
    // The shift has left the number slot unlisted, and ExtensionProblem wants each question listed
    // once, in order.
    PlaceQuestion(e, slot);
  }
  // Runs from the top down so that a form is copied on before it is overwritten; upwards, the form
  // at slot would spread over all of them.
  for (int i = limit; i > slot; --i) e.Form(i) = e.Form(i - 1);
  e.Form(slot) = {};
  e.Normalise();
}

void DeleteQuestionSlot(QuestionnaireExtension& e, int slot, int limit) {
  if (slot < 1 || slot > limit || limit > kQuestionSlots) return;
  // A block that held the deleted question alone would stand empty: it
  // goes, and so does one around it that held only that block.
  for (std::size_t at = QuestionIndex(e.asking, slot);
       at > 0 && at + 1 < e.asking.size() && e.asking[at - 1].kind == ItemKind::If &&
       e.asking[at + 1].kind == ItemKind::EndIf;
       --at) {
    // Removing the EndIf first keeps the If's index right. The question then stands at at - 1,
    // where the loop's --at follows it, and the next pair outwards is tested.
    e.asking.erase(e.asking.begin() + static_cast<long>(at) + 1);
    e.asking.erase(e.asking.begin() + static_cast<long>(at) - 1);
  }
  if (!e.asking.empty() || !e.afterAnswers.empty()) {
    // With slot 3 and limit 20, 3 goes, 4 becomes 3 and 20 becomes 19. Number 20 is then free, and
    // PlaceQuestion lists it again.
    Renumber(
        e, [](int n, int k, int last) { return n < k || n > last ? n
                                               : n == k          ? 0
                                                                 : n - 1; }, slot, limit);
    PlaceQuestion(e, limit);
  }
  // Runs upwards, the reverse of InsertQuestionSlot, so that a form is read before it is replaced.
  for (int i = slot; i < limit; ++i) e.Form(i) = e.Form(i + 1);
  e.Form(limit) = {};
  e.Normalise();
}

namespace {

// Drops every If on the answer: in the asking sequence the If with its Else
// and EndIf (what stands inside stays), after the answers the whole block.
void DropConditionsOn(QuestionnaireExtension& e, int number) {
  if (!e.asking.empty()) {
    std::vector<SequenceItem> items;
    std::vector<bool> dropped;  // per open If: whether it is dropped
    for (const SequenceItem& item : e.asking) {
      if (item.kind == ItemKind::If) dropped.push_back(item.number == number);
      const bool mine = item.kind == ItemKind::If || item.kind == ItemKind::Else || item.kind == ItemKind::EndIf;
      // The innermost open If decides, so an inner If on another answer survives: dropping 2 from
      // If 2, If 5, question 6, EndIf, EndIf leaves If 5, question 6, EndIf.
      const bool drop = mine && !dropped.empty() && dropped.back();
      if (item.kind == ItemKind::EndIf && !dropped.empty()) dropped.pop_back();
      if (!drop) items.push_back(item);
    }
    e.asking = std::move(items);
  }
  std::vector<SequenceItem> after;
  for (std::size_t i = 0; i < e.afterAnswers.size(); ++i) {
    // The walk goes item by item, so an If on this answer inside a block that stays is found too,
    // and only the inner block goes.
    if (e.afterAnswers[i].kind == ItemKind::If && e.afterAnswers[i].number == number) {
      for (int depth = 0; i < e.afterAnswers.size(); ++i) {
        if (e.afterAnswers[i].kind == ItemKind::If) ++depth;
        if (e.afterAnswers[i].kind == ItemKind::EndIf && --depth == 0) break;
      }
      continue;
    }
    after.push_back(e.afterAnswers[i]);
  }
  e.afterAnswers = std::move(after);
}

}  // namespace

void ClearQuestionSettings(QuestionnaireExtension& e, int number) {
  if (number < 1 || number > e.QuestionCount()) return;
  e.Form(number) = {};
  SetStepBefore(e, number, {});
  // A condition shared with other questions stays, since removing it would change when those are
  // asked.
  if (const QuestionRun run = ConditionRun(e, number); run.first == number && run.last == number)
    SetOwnCondition(e, number, {});
  // The form is back to its default, so an If testing for one of its former option keys would no
  // longer fit.
  DropConditionsOn(e, number);
  e.Normalise();
}
