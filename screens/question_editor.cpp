#include "screens/question_editor.h"

#include <array>
#include <string_view>

#include "screens/question_settings.h"
#include "screens/script_lines.h"
#include "screens/quoted_text_chars.h"
#include "questionnaire/questionnaire.h"
#include "questionnaire/questionnaire_extension.h"
#include "textscreen/drawing.h"
#include "textscreen/field_editor.h"
#include "textscreen/menu_keys.h"
#include "textscreen/text_screen.h"

namespace {

struct QuestionField {
  std::string_view label;  // 15 characters
  int row;                 // row of the window's inside
  int capacity;
  const CharSet* chars;
};

constexpr std::array<QuestionField, 3> kFields = {{
    {"Question text :", 4, 55, &QuotedTextChars},
    {"Output label  :", 6, 20, &QuotedTextChars},
    {"Answer length :", 8, 2, &DigitChars},
}};

constexpr int kValueColumn = 18;

// The value of a field of a slot, as text.
std::string_view FieldValue(int field, const Question& q) {
  switch (field) {
    case 1:
      return q.questionText.View();
    case 2:
      return q.outputLabel.View();
    default:
      return q.answerLength.View();
  }
}

template <std::size_t N>
void EditValue(Run& run, CountedText<N>& value, const QuestionField& f) {
  DosScreen& s = run.screen;
  CountedText<N> working = value;
  const bool cancelled = EditField(s, working, *f.chars, f.capacity, false, false, 250);
  if (!cancelled && !working.Empty()) value = working;
}

// A number of one or two digits, right-aligned in two columns.
void WriteTwoColumns(Run& run, int number) {
  DosScreen& s = run.screen;
  if (number < 10) WriteAtCursor(s, " ");
  WriteNumberAtCursor(s, number);
}

// The last question the editor reaches: questionLimit, or the last of the
// questions past 20 that the settings window added.
int LastQuestion(const Run& run) {
  return run.extension.moreQuestions.empty() ? run.questionnaire.questionLimit : run.extension.QuestionCount();
}

// The next or previous question the editor reaches (slots 1 to
// questionLimit, then 21 on), wrapping at both ends.
std::uint8_t Step(const Run& run, int question, int by) {
  const int limit = run.questionnaire.questionLimit, last = LastQuestion(run);
  int next = question + by;
  if (by > 0 && next > limit && next <= kQuestionSlots) next = kQuestionSlots + 1;
  if (by < 0 && next > limit && next <= kQuestionSlots) next = limit;
  if (next > last) next = 1;
  if (next < 1) next = last;
  return static_cast<std::uint8_t>(next);
}

void DrawPass(Run& run) {
  DosScreen& s = run.screen;
  HideCursor(s);
  SetForeground(s, run.palette.valueFore);
  SetBackground(s, run.palette.windowBack);
  GotoCell(s, 2, 2);
  WriteAtCursor(s, "Question ");
  WriteTwoColumns(run, run.currentQuestion);
  WriteAtCursor(s, " of ");
  WriteTwoColumns(run, LastQuestion(run));

  for (const QuestionField& f : kFields)
    DrawMenuItem(s, 2, f.row, f.label, run.palette.valueFore, run.palette.valueFore, run.palette.windowBack);

  SetForeground(s, run.palette.itemFore);
  const Question& q = QuestionAt(run.questionnaire, run.extension, run.currentQuestion);
  for (int field = 1; field <= 3; ++field) {
    const int row = kFields[field - 1].row;
    GotoCell(s, kValueColumn, row);
    ClearToLineEnd(s);
    WriteGlyphsXY(s, kValueColumn, row, FieldValue(field, q));
  }

  DrawMenuItem(s, 2, kFields[run.currentField - 1].row, kFields[run.currentField - 1].label, run.palette.selectFore,
               run.palette.selectFore, run.palette.selectBack);
}

// The key-help lines and the framed window, cleared: on opening, and again
// after the settings window covered them.
void OpenEditorWindow(Run& run) {
  DosScreen& s = run.screen;
  SetWindow(s, 1, 1, 80, 24);
  SetForeground(s, run.palette.fieldBack);
  SetBackground(s, 7);
  CenterLine(s, 18, " PgDn/PgUp = Next/Previous ; ^X = Clear ; ESC = Menu ");
  // A questionnaire opened from a script has its lines, on F4.
  CenterLine(s, 19,
             run.extension.source.present
                 ? " F1 = Insert Question ; F2 = Delete Question ; F3 = Settings ; F4 = Script Lines "
                 : " F1 = Insert Question ; F2 = Delete Question ; F3 = Settings ");
  OpenTitledWindow(s, run.palette, 3, 6, 78, 16, " Questionnaire Entry Mode ", run.palette.windowBack);
}

// The scan code of an extended key: the slot keys move between slots (the
// wrap comes after), the arrows between fields, F1 and F2 insert and delete,
// F3 opens the question's settings.
void HandleExtendedKey(Run& run, std::uint8_t scan) {
  std::uint8_t& question = run.currentQuestion;
  std::uint8_t& field = run.currentField;
  switch (scan) {
    case Key::PgUp:
      question = Step(run, question, -1);
      break;
    case Key::PgDn:
      question = Step(run, question, 1);
      break;
    case Key::CtrlPgUp:
      question = 1;
      break;
    case Key::CtrlPgDn:
      question = static_cast<std::uint8_t>(LastQuestion(run));
      break;
    case Key::Up:
      field = static_cast<std::uint8_t>(field - 1);
      break;
    case Key::Down:
      field = static_cast<std::uint8_t>(field + 1);
      break;
    case Key::Home:
      field = 1;
      break;
    case Key::End:
      field = 3;
      break;
    case Key::F1:
      InsertQuestion(run, question);
      break;
    case Key::F2:
      DeleteQuestion(run, question);
      break;
    case Key::F3:
      QuestionSettings(run, question);
      OpenEditorWindow(run);
      break;
    case Key::F4:
      if (!run.extension.source.present) {
        Beep(run.screen);
        break;
      }
      ScriptLinesWindow(run);
      OpenEditorWindow(run);
      break;
    default:
      Beep(run.screen);
      break;
  }
}

// Acts on one key. Returns true after Esc.
bool HandleKey(Run& run) {
  DosScreen& s = run.screen;
  switch (ReadKeyByte(s)) {
    case Key::Enter:
      EditQuestionField(run, run.currentField, run.currentQuestion);
      return false;
    case Key::CtrlX:
      ClearQuestion(run, run.currentQuestion);
      return false;
    case Key::Esc:
      return true;
    case 0:
      HandleExtendedKey(run, ReadKeyByte(s));
      return false;
    default:
      Beep(s);
      return false;
  }
}

// Whether the slot is one this screen may change.
bool Usable(Run& run, std::uint8_t slot) {
  return slot >= 1 && slot <= run.questionnaire.questionLimit && slot <= kQuestionSlots;
}

void EmptySlot(Question& q) { q = Question{}; }

}  // namespace

void EditQuestionField(Run& run, std::uint8_t field, std::uint8_t slot) {
  DosScreen& s = run.screen;
  if (field < 1 || field > 3 || slot < 1 || slot > run.extension.QuestionCount()) return;
  const QuestionField& f = kFields[field - 1];
  StartFieldEdit(s, run.palette, kValueColumn, f.row);
  Question& q = QuestionAt(run.questionnaire, run.extension, slot);
  switch (field) {
    case 1:
      EditValue(run, q.questionText, f);
      break;
    case 2:
      EditValue(run, q.outputLabel, f);
      break;
    default:
      EditValue(run, q.answerLength, f);
      break;
  }
  SetBackground(s, run.palette.windowBack);
}

void InsertQuestion(Run& run, std::uint8_t slot) {
  if (!Usable(run, slot)) return;
  InsertQuestionSlot(run.extension, slot, run.questionnaire.questionLimit);
  for (int i = run.questionnaire.questionLimit; i > slot; --i)
    run.questionnaire.Slot(i) = run.questionnaire.Slot(i - 1);
  EmptySlot(run.questionnaire.Slot(slot));
}

void DeleteQuestion(Run& run, std::uint8_t slot) {
  if (!Usable(run, slot)) return;
  DeleteQuestionSlot(run.extension, slot, run.questionnaire.questionLimit);
  for (int i = slot; i < run.questionnaire.questionLimit; ++i)
    run.questionnaire.Slot(i) = run.questionnaire.Slot(i + 1);
  EmptySlot(run.questionnaire.Slot(run.questionnaire.questionLimit));
}

// The question's fields and its settings go, and the conditions on its
// answer (ClearQuestionSettings).
void ClearQuestion(Run& run, std::uint8_t slot) {
  const bool past20 = slot > kQuestionSlots && slot <= run.extension.QuestionCount();
  if (!past20 && !Usable(run, slot)) return;
  ClearQuestionSettings(run.extension, slot);
  EmptySlot(QuestionAt(run.questionnaire, run.extension, slot));
}

void QuestionEditor(Run& run) {
  DosScreen& s = run.screen;
  // A limit outside 1-20 can't come from the question-entry menu; keep the
  // slot arithmetic inside the table all the same.
  if (run.questionnaire.questionLimit < 1 || run.questionnaire.questionLimit > kQuestionSlots)
    run.questionnaire.questionLimit = kQuestionSlots;
  run.currentQuestion = 1;
  if (run.currentField < 1 || run.currentField > 3) run.currentField = 1;

  OpenEditorWindow(run);

  for (;;) {
    DrawPass(run);
    const bool leave = HandleKey(run);
    WrapSelection(run.currentField, 3);
    if (run.currentQuestion > LastQuestion(run)) run.currentQuestion = 1;  // questions past 20 taken away
    if (leave) break;
  }

  CloseWindow(s, 3, 6, 78, 19);
}
