/*
 * Runs a window that shows ten settings of one question and edits the selected one in place. Loop
 * gives a menu helper two callbacks: Draw writes the settings as they now stand, and Act changes
 * one. Act copies the run's extension, lets a case or an Edit method change the live one, then
 * hands the copy to Settle, which puts it back when the questionnaire can't hold the result. Text
 * for the message rows travels in message_, which Act clears first. Options runs a nested loop in
 * a window of its own and checks its additions and deletions itself.
 */
#include "screens/question_settings.h"

#include <array>
#include <string>
#include <string_view>

#include "questionnaire/questionnaire_extension.h"
#include "screens/quoted_text_chars.h"
#include "script/script_writer.h"
#include "textscreen/drawing.h"
#include "textscreen/field_editor.h"
#include "textscreen/menu_keys.h"
#include "textscreen/text_screen.h"

namespace {

// Screen coordinates; the window ends on row 17, so the key lines on rows 18 and 19 stay clear of
// it.
constexpr int kLeft = 3, kTop = 3, kRight = 78, kBottom = 17;
constexpr int kValueColumn = 18;
// The value's cells, to the blank before the frame.
constexpr std::size_t kValueWidth = 56;
// Row 1 holds the question and rows 2 to 11 the ten settings, so one more setting would run into
// the message.
constexpr int kMessageRow = 12;  // and the row below it
constexpr std::size_t kMessageWidth = 72;
constexpr int kShownOptions = 8;  // rows 2 to 9, above the message
constexpr std::uint8_t kFill = 250;

// The order matters: item n is entry n - 1 here and in Draw's values, stands on row n + 1 and is
// case n in Act. Some Edit methods also give their row as a plain number (5, 6, 10 and 11).
constexpr std::array<std::string_view, 10> kItems = {
    "Kind          :", "Capitalise    :", "Options       :", "Asked when    :", "Step before   :",
    "If answer is  :", "Set security  :", "Set flag      :", "Until question:", "Past 20       :",
};

// What a condition value, an answer key or a flag may hold: printable, no
// quote or backslash (the boards end or change a quoted text there).
constexpr CharSet kValueChars = CharSet(QuotedTextChars).Remove('\\');
constexpr CharSet kFileChars = CharSet(PrintableChars).Remove('"').Remove(' ');

// Leaves the full-screen window set, so callers open their own window after it.
void KeyLines(Run& run, std::string_view first, std::string_view second) {
  DosScreen& s = run.screen;
  SetWindow(s, 1, 1, 80, 24);
  SetForeground(s, run.palette.fieldBack);
  SetBackground(s, 7);
  FillChars(s, 1, 18, 80, 176, 7);
  FillChars(s, 1, 19, 80, 176, 7);
  CenterLine(s, 18, first);
  if (!second.empty()) CenterLine(s, 19, second);
}

// A message on the two rows under the settings, broken at a blank, in
// light red on the window's background.
void WriteMessage(Run& run, const std::string& message) {
  DosScreen& s = run.screen;
  std::string first = message, second;
  if (message.size() > kMessageWidth) {
    // The blank may be at index 72 itself, so a first row of exactly 72 characters stays whole.
    // With no blank up to there, the text is cut at 72.
    std::size_t cut = message.rfind(' ', kMessageWidth);
    if (cut == std::string::npos) cut = kMessageWidth;
    first = message.substr(0, cut);
    // Skips the blanks at the cut. When only blanks follow, substr gets the size and returns an
    // empty string, where npos would make it throw. What exceeds the second row is dropped.
    second = message.substr(message.find_first_not_of(' ', cut) == std::string::npos
                                ? message.size()
                                : message.find_first_not_of(' ', cut));
    if (second.size() > kMessageWidth) second.resize(kMessageWidth);
  }
  SetBackground(s, run.palette.windowBack);
  SetForeground(s, kErrorFore);
  for (int row = 0; row < 2; ++row) {
    GotoCell(s, 2, kMessageRow + row);
    ClearToLineEnd(s);
    WriteGlyphsAtCursor(s, row == 0 ? first : second);
  }
}

std::string KindName(QuestionKind kind) {
  switch (kind) {
    case QuestionKind::Choice:
      return "Choice";
    case QuestionKind::YesNo:
      return "Yes/No";
    default:
      return "Free text";
  }
}

std::string OptionsSummary(const QuestionForm& form) {
  if (form.kind != QuestionKind::Choice) return "-";
  std::string summary;
  for (const ChoiceOption& option : form.options) {
    if (!summary.empty()) summary += "  ";
    summary += std::string(1, option.key) + ") " + option.text.Str();
  }
  return summary.size() > 58 ? summary.substr(0, 55) + "..." : summary;
}

std::string ConditionText(const QuestionCondition& c, bool outer) {
  std::string text = c.answer == 0 ? "always" : "answer " + std::to_string(c.answer) + " is \"" + c.value + "\"";
  return outer ? text + " (inside another condition)" : text;
}

// The last question the condition covers, and the run when it covers more.
std::string RunText(const QuestionRun& run) {
  // A run that starts at 0 means no condition. A run from 4 to 6 gives "6 (questions 4 to 6 share
  // the condition)"; the last number leads, as it is the one EditConditionEnd changes.
  if (run.first == 0) return "-";
  if (run.first == run.last) return std::to_string(run.last) + " (this question only)";
  return std::to_string(run.last) + " (questions " + std::to_string(run.first) + " to " + std::to_string(run.last) +
         " share the condition)";
}

// Any other kind reads as no step, which agrees with EditStep taking ItemKind::Question for the
// empty state.
std::string StepText(const SequenceItem& step) {
  if (step.kind == ItemKind::WaitEnter) return "a pause (WaitEnter)";
  if (step.kind == ItemKind::DisplayFile) return "show file " + step.text;
  return "none";
}

std::string FlagText(const AnswerConsequence& c) {
  return c.flag == 0 ? "" : FlagName(c.flag) + (c.on ? " ON" : " OFF");
}

// Edits a short text at the value column of a row of the window; true with
// the text on Enter.
template <std::size_t N>
bool EditAt(Run& run, int row, CountedText<N>& text, const CharSet& chars, int capacity, bool upper) {
  DosScreen& s = run.screen;
  StartFieldEdit(s, run.palette, kValueColumn, row);
  // EditField returns true for a cancelled edit, so the result is turned round for the callers.
  const bool cancelled = EditField(s, text, chars, capacity, upper, false, kFill);
  SetBackground(s, run.palette.windowBack);
  return !cancelled;
}

class Window {
 public:
  Window(Run& run, int number) : run_(run), number_(number), consequence_(ConsequenceOf(run.extension, number)) {}

  void Loop() {
    Open();
    std::uint8_t item = 1;
    RunWindowMenu(
        run_.screen, item, static_cast<int>(kItems.size()), false, [&] { Draw(item); }, [](std::uint8_t) {},
        [&] { Act(item); });
  }

 private:
  void Open() {
    // KeyLines comes first because it switches to the full-screen window, while Draw's rows and
    // columns count within the settings window.
    KeyLines(run_, " Enter = Change ; Up/Down = Setting ; ESC = Question ", "");
    OpenTitledWindow(run_.screen, run_.palette, kLeft, kTop, kRight, kBottom, " Question Settings ",
                     run_.palette.windowBack);
  }

  void Draw(std::uint8_t selected) {
    DosScreen& s = run_.screen;
    const QuestionnaireExtension& e = run_.extension;
    const QuestionForm& form = e.Form(number_);
    SetForeground(s, run_.palette.valueFore);
    SetBackground(s, run_.palette.windowBack);
    GotoCell(s, 2, 1);
    ClearToLineEnd(s);
    WriteAtCursor(s, "Question " + std::to_string(number_) + ": ");
    WriteGlyphsAtCursor(s, QuestionAt(run_.questionnaire, e, number_).questionText.View());
    // Read from the window's own copy, so an answer typed before its security or flag change still
    // shows.
    const AnswerConsequence& consequence = consequence_;
    const std::array<std::string, 10> values = {
        KindName(form.kind),
        form.kind != QuestionKind::FreeText ? "-"
        : form.capitalise                   ? "Yes"
                                            : "No",
        OptionsSummary(form),
        ConditionText(OwnCondition(e, number_), InOuterCondition(e, number_)),
        StepText(StepBefore(e, number_)),
        consequence.value.empty() ? "(no change)" : "\"" + consequence.value + "\"",
        consequence.security == 0 ? "" : std::to_string(consequence.security),
        FlagText(consequence),
        RunText(ConditionRun(e, number_)),
        // Whole inside the frame also for a two-digit count.
        std::to_string(e.moreQuestions.size()) + " more questions (21 on), reached with PgDn",
    };
    for (std::size_t i = 0; i < kItems.size(); ++i) {
      const int row = static_cast<int>(i) + 2;
      DrawMenuItem(s, 2, row, kItems[i], run_.palette.valueFore, run_.palette.valueFore, run_.palette.windowBack);
      SetForeground(s, run_.palette.itemFore);
      GotoCell(s, kValueColumn, row);
      ClearToLineEnd(s);
      // A blank before the frame: a longer value ends in "...".
      const std::string& value = values[i];
      // 56 cells from column 18 end at column 73. A 60-character value keeps its first 53
      // characters and ends in three dots.
      WriteGlyphsXY(s, kValueColumn, row,
                    value.size() > kValueWidth ? value.substr(0, kValueWidth - 3) + "..." : value);
    }
    // The answer waits here for its change; without one it goes when the
    // window closes, and the row says so while no other message stands.
    const bool waiting = !consequence.value.empty() && consequence.security == 0 && consequence.flag == 0;
    WriteMessage(run_, message_.empty() && waiting
                           ? std::string("A value with no security or flag change is not kept (If answer is)")
                           : message_);
    DrawMenuItem(s, 2, selected + 1, kItems[selected - 1], run_.palette.selectFore, run_.palette.selectFore,
                 run_.palette.selectBack);
  }

  // Keeps a change the questionnaire can hold, and says what the board
  // will make of it; puts back one it can't hold, and says why.
  void Settle(const QuestionnaireExtension& before) {
    if (const std::string problem = ExtensionProblem(run_.questionnaire, run_.extension); !problem.empty()) {
      run_.extension = before;
      message_ = "Not changed: " + problem;
      Beep(run_.screen);
      return;
    }
    // A refusal by the board does not undo the change, so the settings may pass through a state
    // that the board can't run.
    const std::vector<std::string> refusals =
        ScriptRefusals(run_.questionnaire, run_.extension, ScriptSwitchesOf(run_.settings), run_.board);
    // A field's own message ("Give the answer first", "Not changed: ...")
    // stays; the board's reason shows when there is none.
    if (!refusals.empty() && message_.empty()) message_ = refusals.front() + "; Save would refuse it";
  }

  void Act(std::uint8_t item) {
    // Copied before any case runs, since the Edit methods write straight into run_.extension. The
    // references form and question are used in cases 1 to 3 alone, before EditMoreQuestions can
    // resize the question list or Settle can assign over the extension.
    const QuestionnaireExtension before = run_.extension;
    QuestionnaireExtension& e = run_.extension;
    QuestionForm& form = e.Form(number_);
    Question& question = QuestionAt(run_.questionnaire, e, number_);
    message_.clear();
    switch (item) {
      case 1:
        // Steps from free text to choice, to yes/no and back to free text. Capitalise and the
        // options are dropped at each step, so going once round does not bring old options back.
        form.kind = form.kind == QuestionKind::FreeText ? QuestionKind::Choice
                    : form.kind == QuestionKind::Choice ? QuestionKind::YesNo
                                                        : QuestionKind::FreeText;
        form.capitalise = false;
        form.options.clear();
        if (form.kind == QuestionKind::Choice)
          for (std::size_t i = 0; i < 2; ++i) form.options.push_back({OptionKeyAt(i), {}});
        // A choice reads one key: its answer length is 1 when none was typed.
        if (form.kind != QuestionKind::FreeText && question.answerLength.Empty()) question.answerLength.Assign("1");
        break;
      case 2:
        if (form.kind != QuestionKind::FreeText) return Beep(run_.screen);
        form.capitalise = !form.capitalise;
        break;
      case 3:
        if (form.kind != QuestionKind::Choice) return Beep(run_.screen);
        // The options window covers the same rectangle and has its own key lines, so Open must run
        // again; Draw does not restore the frame or title.
        Options();
        Open();
        break;
      case 4:
        EditCondition();
        break;
      case 5:
        EditStep();
        break;
      case 6:
      case 7:
      case 8:
        EditConsequence(item);
        break;
      case 9:
        EditConditionEnd();
        break;
      case 10:
        EditMoreQuestions();
        break;
      default:
        break;
    }
    Settle(before);
  }

  void EditCondition() {
    QuestionCondition c = OwnCondition(run_.extension, number_);
    CountedText<2> answer(c.answer == 0 ? "" : std::to_string(c.answer));
    ClearValue(5);
    // Esc here or in the value field leaves the condition as it was, because c is written back
    // only at the end.
    if (!EditAt(run_, 5, answer, DigitChars, 2, false)) return;
    c.answer = answer.Empty() ? 0 : std::stoi(answer.Str());
    if (c.answer > 0) {
      CountedText<20> value(c.value);
      ClearValue(5);
      const std::string prompt = "answer " + std::to_string(c.answer) + " is";
      WriteXY(run_.screen, kValueColumn, 5, prompt);
      // EditAt has a fixed column, so this field is set up by hand, one blank after the prompt:
      // "answer 3 is" has 11 characters, which gives column 18 + 11 + 1 = 30.
      StartFieldEdit(run_.screen, run_.palette, kValueColumn + static_cast<int>(prompt.size()) + 1, 5);
      const bool cancelled = EditField(run_.screen, value, kValueChars, 20, true, false, kFill);
      SetBackground(run_.screen, run_.palette.windowBack);
      if (cancelled) return;
      c.value = value.Str();
      // An emptied value removes the condition, as an emptied answer number does.
      if (c.value.empty()) c.answer = 0;
    }
    SetOwnCondition(run_.extension, number_, c);
  }

  void EditStep() {
    SequenceItem step = StepBefore(run_.extension, number_);
    // Enter moves from no step to a pause, from a pause to a file, and from a file back to none.
    if (step.kind == ItemKind::Question) {
      step = {ItemKind::WaitEnter, 0, false, {}};
    } else if (step.kind == ItemKind::WaitEnter) {
      CountedText<64> name;
      ClearValue(6);
      // Esc and an empty name both end at no step, so the pause is removed, not kept.
      if (!EditAt(run_, 6, name, kFileChars, 40, true) || name.Empty()) {
        step = {};
      } else {
        step = {ItemKind::DisplayFile, 0, false, name.Str()};
      }
    } else {
      step = {};
    }
    SetStepBefore(run_.extension, number_, step);
  }

  // The answer is kept while no change goes with it yet.
  void EditConsequence(std::uint8_t item) {
    // Works on a copy, so Esc, a level out of range or a flag that can't be parsed leaves
    // consequence_ and the extension as they were.
    AnswerConsequence c = consequence_;
    const int row = item + 1;  // the setting's row, as Draw puts it
    ClearValue(row);
    if (item == 6) {
      CountedText<20> value(c.value);
      if (!EditAt(run_, row, value, kValueChars, 20, true)) return;
      c.value = value.Str();
      // A change depends on its answer, so clearing the answer clears the security level and the
      // flag too.
      if (c.value.empty()) c = {};
    } else if (item == 7) {
      CountedText<5> level(c.security == 0 ? "" : std::to_string(c.security));
      if (!EditAt(run_, row, level, DigitChars, 5, false)) return;
      const int value = level.Empty() ? 0 : std::stoi(level.Str());
      // Five digits allow up to 99999, so the limit is tested before c takes the value. An empty
      // field gives 0, which means no security change.
      if (value > 32000) return Beep(run_.screen);
      c.security = value;
    } else {
      CountedText<6> flag(FlagText(c));
      if (!EditAt(run_, row, flag, kValueChars, 6, true)) return;
      // An empty field clears the flag. Otherwise the size test comes before the indexing and
      // substr(3), which need the five characters of "A1 ON".
      const std::string f = flag.Str();
      if (f.empty()) {
        c.flag = 0;
      } else if (f.size() >= 5 && f[0] >= 'A' && f[0] <= 'D' && f[1] >= '1' && f[1] <= '8' && f[2] == ' ' &&
                 (f.substr(3) == "ON" || f.substr(3) == "OFF")) {
        // Numbers the flags 1 to 32, eight to a letter, with 0 left for none: A1 is 1, B3 is 1 * 8
        // + 3 = 11, D8 is 3 * 8 + 8 = 32.
        c.flag = (f[0] - 'A') * 8 + (f[1] - '0');
        c.on = f.substr(3) == "ON";
      } else {
        message_ = "A flag is A1 to D8, then ON or OFF: \"A1 ON\"";
        return Beep(run_.screen);
      }
    }
    if (c.value.empty() && (c.security > 0 || c.flag > 0)) {
      message_ = "Give the answer first (If answer is)";
      return Beep(run_.screen);
    }
    // consequence_ can hold an answer still waiting for its change, such as Y typed before level
    // 50; the extension is what Settle checks.
    consequence_ = c;
    SetConsequence(run_.extension, number_, c);
  }

  // The last question the condition covers: the questions after this one
  // up to it share the condition, or those after it leave it.
  void EditConditionEnd() {
    const QuestionRun run = ConditionRun(run_.extension, number_);
    if (run.first == 0) {
      message_ = "Give the condition first (Asked when)";
      return Beep(run_.screen);
    }
    CountedText<2> last(std::to_string(run.last));
    ClearValue(10);
    if (!EditAt(run_, 10, last, DigitChars, 2, false) || last.Empty()) return;
    // A refused end is reported in message_, which Settle does not replace with a board's refusal.
    if (const std::string problem = SetConditionEnd(run_.extension, number_, std::stoi(last.Str())); !problem.empty()) {
      message_ = "Not changed: " + problem;
      Beep(run_.screen);
    }
  }

  // How many questions past 20: more are added empty, fewer take the last
  // ones away (refused while a condition looks at one).
  void EditMoreQuestions() {
    QuestionnaireExtension& e = run_.extension;
    CountedText<2> count(e.moreQuestions.empty() ? "" : std::to_string(e.moreQuestions.size()));
    ClearValue(11);
    if (!EditAt(run_, 11, count, DigitChars, 2, false)) return;
    const int wanted = count.Empty() ? 0 : std::stoi(count.Str());
    if (wanted > kMostQuestions - kQuestionSlots) {
      message_ = "At most " + std::to_string(kMostQuestions - kQuestionSlots) + " questions past 20";
      return Beep(run_.screen);
    }
    // A copy of the asking order, kept in step with the question list by both loops and stored
    // once they are done.
    std::vector<SequenceItem> asking = e.AskingSequence();
    while (static_cast<int>(e.moreQuestions.size()) > wanted) {
      // Read before pop_back lowers the count, as it is the number of the question to remove.
      // Going from 2 extra questions to 0 removes 22, then 21.
      const int last = e.QuestionCount();
      std::erase(asking, SequenceItem{ItemKind::Question, last, false, {}});
      e.Form(last) = {};
      e.moreQuestions.pop_back();
    }
    while (static_cast<int>(e.moreQuestions.size()) < wanted) {
      // Added first, so that QuestionCount includes the new question and gives its number: going
      // from 2 to 3 appends question 23.
      e.moreQuestions.emplace_back();
      asking.push_back({ItemKind::Question, e.QuestionCount(), false, {}});
    }
    e.asking = std::move(asking);
    e.Normalise();
    const BoardDescription& d = DescriptionOf(run_.board);
    if (e.QuestionCount() > d.mostQuestions)
      message_ = std::string(d.name) + " reads answers 1 to " + std::to_string(d.mostQuestions) +
                 " only; Save would refuse a question past them";
  }

  void ClearValue(int row) {
    DosScreen& s = run_.screen;
    // These colours stay set after the call; EditCondition writes its prompt in them.
    SetForeground(s, run_.palette.itemFore);
    SetBackground(s, run_.palette.windowBack);
    GotoCell(s, kValueColumn, row);
    ClearToLineEnd(s);
  }

  // The options of a choice: Enter edits the selected one's text, F1 adds
  // one (keys 1 to 9, then A to Z, then 0), F2 deletes the selected one.
  void Options() {
    DosScreen& s = run_.screen;
    KeyLines(run_, " Enter = Edit ; F1 = Add Option ; F2 = Delete Option ; ESC = Back ", "");
    OpenTitledWindow(s, run_.palette, kLeft, kTop, kRight, kBottom, " Choice Options ", run_.palette.windowBack);
    int selected = 1;
    std::string note;
    for (;;) {
      // Taken anew on each pass, as a refused change assigns a whole extension over this one.
      std::vector<ChoiceOption>& options = run_.extension.Form(number_).options;
      const int count = static_cast<int>(options.size());
      // Brings the selection back into range after the last option is deleted or a refused
      // addition is undone. With no options it ends at 1, which is why the Enter branch tests
      // count.
      if (selected > count) selected = count;
      if (selected < 1) selected = 1;
      // Scrolls just far enough to keep the selection on the last shown row: option 10 gives top
      // 3, so options 3 to 10 are shown.
      const int top = selected > kShownOptions ? selected - kShownOptions + 1 : 1;
      HideCursor(s);
      SetBackground(s, run_.palette.windowBack);
      for (int row = 1; row <= kShownOptions; ++row) {
        const int index = top + row - 1;
        SetForeground(s, run_.palette.itemFore);
        GotoCell(s, 2, row + 1);
        ClearToLineEnd(s);
        if (index > count) continue;
        const std::string key = std::string(1, options[static_cast<std::size_t>(index - 1)].key) + ")";
        if (index == selected)
          DrawMenuItem(s, 2, row + 1, key, run_.palette.selectFore, run_.palette.selectFore, run_.palette.selectBack);
        else
          DrawMenuItem(s, 2, row + 1, key, run_.palette.valueFore, run_.palette.valueFore, run_.palette.windowBack);
        SetForeground(s, run_.palette.itemFore);
        WriteGlyphsXY(s, 6, row + 1, options[static_cast<std::size_t>(index - 1)].text.View());
      }
      WriteMessage(run_, note);
      note.clear();
      const std::uint8_t k = ReadKeyByte(s);
      if (k == Key::Esc) return;
      if (k == Key::Enter && count > 0) {
        CountedText<55>& text = options[static_cast<std::size_t>(selected - 1)].text;
        // The field edits a copy, so Esc keeps the old text. This path skips the check further
        // down; Settle makes it once the window closes.
        CountedText<55> working = text;
        StartFieldEdit(s, run_.palette, 6, selected - top + 2);  // where its text is drawn
        if (!EditField(s, working, QuotedTextChars, 55, false, false, kFill)) text = working;
        SetBackground(s, run_.palette.windowBack);
        continue;
      }
      if (k != 0) {
        Beep(s);
        continue;
      }
      // A 0 byte announces a second byte, for keys such as F1 and the arrows. It must be read now,
      // or the next pass would take it for a typed key.
      const std::uint8_t scan = ReadKeyByte(s);
      const QuestionnaireExtension before = run_.extension;
      if (scan == Key::F1 && count < kMostOptions) {
        options.push_back({OptionKeyAt(options.size()), {}});
        selected = count + 1;
      } else if (scan == Key::F2 && count > 1) {
        options.erase(options.begin() + selected - 1);
        // Keys follow the position, so they are dealt out again: deleting the second of 1, 2, 3
        // turns the old 3 into 2.
        for (std::size_t i = 0; i < options.size(); ++i) options[i].key = OptionKeyAt(i);
      } else if (scan == Key::Up || scan == Key::Down) {
        selected += scan == Key::Up ? -1 : 1;
        // Wraps round: up from 1 gives 0 and goes to the last option, down from the last goes to
        // 1.
        if (selected < 1) selected = count;
        if (selected > count) selected = 1;
        continue;
      } else {
        Beep(s);
        continue;
      }
      // Checked here for each addition or deletion, so a refused one is undone alone and earlier
      // edits in this window stay.
      if (const std::string problem = ExtensionProblem(run_.questionnaire, run_.extension); !problem.empty()) {
        run_.extension = before;
        note = "Not changed: " + problem;
        Beep(s);
        continue;
      }
      const std::vector<std::string> refusals =
          ScriptRefusals(run_.questionnaire, run_.extension, ScriptSwitchesOf(run_.settings), run_.board);
      if (!refusals.empty()) note = refusals.front() + "; Save would refuse it";
    }
  }

  Run& run_;
  int number_;
  AnswerConsequence consequence_;  // as edited, also before it holds a change
  std::string message_;
};

}  // namespace

void QuestionSettings(Run& run, int number) {
  if (number < 1 || number > run.extension.QuestionCount()) return;
  Window(run, number).Loop();
  CloseWindow(run.screen, kLeft, kTop, kRight, kBottom);
}
