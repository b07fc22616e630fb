/*
 * Lets the user page through the question slots and edit three texts in each. DrawPass paints the
 * slot currentQuestion with currentField highlighted, HandleKey acts on one key, and WrapSelection
 * then brings both numbers back into range before they serve as indexes again. The key handling
 * may therefore step to 0 or past the last value. Changes go straight into the questionnaire in
 * memory; nothing here writes a file.
 */
#include "editor/question_editor.h"

#include <array>
#include <string_view>

#include "editor/quoted_text_chars.h"
#include "questionnaire/questionnaire.h"
#include "screen/drawing.h"
#include "screen/menu_keys.h"
#include "screen/field_editor.h"
#include "screen/text_screen.h"

std::uint8_t currentField = 1;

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

// Labels take columns 2 to 16, which leaves column 17 blank before the value.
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

// A template because the three texts are CountedText types that may differ in size. An empty
// result keeps the old value, so a text can't be emptied here; ClearQuestion does that for the
// whole slot.
template <std::size_t N>
void EditValue(CountedText<N>& value, const QuestionField& f) {
  CountedText<N> working = value;
  const bool cancelled = EditField(working, *f.chars, f.capacity, false, false, 250);
  if (!cancelled && !working.Empty()) value = working;
}

// A number of one or two digits, right-aligned in two columns.
void WriteTwoColumns(int number) {
  if (number < 10) WriteAtCursor(" ");
  WriteNumberAtCursor(number);
}

void DrawPass() {
  HideCursor();
  SetForeground(palette.valueFore);
  SetBackground(palette.windowBack);
  GotoCell(2, 2);
  WriteAtCursor("Question ");
  WriteTwoColumns(currentQuestion);
  WriteAtCursor(" of ");
  WriteTwoColumns(questionnaire.questionLimit);

  for (const QuestionField& f : kFields)
    DrawMenuItem(2, f.row, f.label, palette.valueFore, palette.valueFore, palette.windowBack);

  SetForeground(palette.itemFore);
  const Question& q = questionnaire.Slot(currentQuestion);
  for (int field = 1; field <= 3; ++field) {
    const int row = kFields[field - 1].row;
    GotoCell(kValueColumn, row);
    // Paging can replace a long text with a shorter one, whose row would otherwise still show the
    // tail of the old text.
    ClearToLineEnd();
    WriteXY(kValueColumn, row, FieldValue(field, q));
  }

  DrawMenuItem(2, kFields[currentField - 1].row, kFields[currentField - 1].label, palette.selectFore,
               palette.selectFore, palette.selectBack);
}

// Acts on one key. Returns true after Esc.
bool HandleKey() {
  const std::uint8_t limit = questionnaire.questionLimit;
  const std::uint8_t k = ReadKeyByte();
  switch (k) {
    case Key::Enter:
      EditQuestionField(currentField, currentQuestion);
      return false;
    case Key::CtrlX:
      ClearQuestion(currentQuestion);
      return false;
    case Key::Esc:
      return true;
    case 0:
      break;
    default:
      Beep();
      return false;
  }
  // A first byte of 0 announces a special key, and this second read fetches its code. Without it
  // the code would be taken for a key of its own on the next pass.
  switch (ReadKeyByte()) {
    case Key::PgUp:
      // From question 1 this gives 0, which is no slot; QuestionEditor wraps it before the next
      // DrawPass looks the slot up.
      currentQuestion = static_cast<std::uint8_t>(currentQuestion - 1);
      break;
    case Key::PgDn:
      currentQuestion = static_cast<std::uint8_t>(currentQuestion + 1);
      break;
    case Key::CtrlPgUp:
      currentQuestion = 1;
      break;
    case Key::CtrlPgDn:
      currentQuestion = limit;
      break;
    case Key::Up:
      currentField = static_cast<std::uint8_t>(currentField - 1);
      break;
    case Key::Down:
      currentField = static_cast<std::uint8_t>(currentField + 1);
      break;
    case Key::Home:
      currentField = 1;
      break;
    case Key::End:
      currentField = 3;
      break;
    case Key::F1:
      InsertQuestion(currentQuestion);
      break;
    case Key::F2:
      DeleteQuestion(currentQuestion);
      break;
    default:
      Beep();
      break;
  }
  return false;
}

// Whether the slot is one this screen may change.
bool Usable(std::uint8_t slot) { return slot >= 1 && slot <= questionnaire.questionLimit && slot <= kQuestionSlots; }

void EmptySlot(Question& q) { q = Question{}; }

}  // namespace

// The slot is checked against the size of the table, not against questionLimit as in Usable. A
// field or slot out of range returns before any colour or cursor changes.
void EditQuestionField(std::uint8_t field, std::uint8_t slot) {
  if (field < 1 || field > 3 || slot < 1 || slot > kQuestionSlots) return;
  const QuestionField& f = kFields[field - 1];
  SetForeground(palette.fieldFore);
  SetBackground(palette.fieldBack);
  GotoCell(kValueColumn, f.row);
  ShowCursor();
  Question& q = questionnaire.Slot(slot);
  switch (field) {
    case 1:
      EditValue(q.questionText, f);
      break;
    case 2:
      EditValue(q.outputLabel, f);
      break;
    default:
      EditValue(q.answerLength, f);
      break;
  }
  SetBackground(palette.windowBack);
}

void InsertQuestion(std::uint8_t slot) {
  if (!Usable(slot)) return;
  // Copies from the top down, so each slot is read before it is overwritten. With a limit of 5 and
  // slot 3, slot 4 goes to 5 and 3 to 4, then 3 is emptied; the old question 5 is lost. Going
  // upwards would spread question 3 over all the later slots.
  for (int i = questionnaire.questionLimit; i > slot; --i) questionnaire.Slot(i) = questionnaire.Slot(i - 1);
  EmptySlot(questionnaire.Slot(slot));
}

void DeleteQuestion(std::uint8_t slot) {
  if (!Usable(slot)) return;
  // Copies upwards for the same reason: with a limit of 5 and slot 3, slot 4 goes to 3 and 5 to 4.
  // Slot 5 is then emptied, or its question would appear twice.
  for (int i = slot; i < questionnaire.questionLimit; ++i) questionnaire.Slot(i) = questionnaire.Slot(i + 1);
  EmptySlot(questionnaire.Slot(questionnaire.questionLimit));
}

void ClearQuestion(std::uint8_t slot) {
  if (!Usable(slot)) return;
  EmptySlot(questionnaire.Slot(slot));
}

void QuestionEditor() {
  // A limit outside 1-20 can't come from the question-entry menu; keep the
  // slot arithmetic inside the table all the same.
  if (questionnaire.questionLimit < 1 || questionnaire.questionLimit > kQuestionSlots)
    questionnaire.questionLimit = kQuestionSlots;
  currentQuestion = 1;
  if (currentField < 1 || currentField > 3) currentField = 1;

  SetForeground(palette.fieldBack);
  SetBackground(7);
  CenterLine(18, " PgDn/PgUp = Next/Previous ; ^X = Clear ; ESC = Menu ");
  CenterLine(19, " F1 = Insert Question ; F2 = Delete Question ");

  OpenTitledWindow(3, 6, 78, 16, " Questionnaire Entry Mode ", palette.windowBack);

  for (;;) {
    DrawPass();
    const bool leave = HandleKey();
    // Done even after Esc, so currentField is in range when it is kept for the next visit.
    WrapSelection(currentField, 3);
    WrapSelection(currentQuestion, questionnaire.questionLimit);
    if (leave) break;
  }

  // The area reaches down to row 19, beyond the window's last row 16, to take in the two help
  // lines on rows 18 and 19.
  CloseWindow(3, 6, 78, 19);
}
