#include "editor/example_preview.h"

#include <cstdint>
#include <string_view>

#include "config/settings.h"
#include "questionnaire/board_text.h"
#include "questionnaire/run_state.h"
#include "screen/drawing.h"
#include "screen/field_editor.h"
#include "terminal/keys.h"
#include "screen/text_screen.h"

std::array<CountedText<255>, kQuestionSlots>& previewAnswers = runState.previewAnswers;

namespace {

constexpr int kPreviewTop = 3;
constexpr int kPreviewBottom = 23;
constexpr std::uint8_t kDesktopChar = 176;
constexpr std::uint8_t kDesktopAttr = 7;
constexpr int kLabelWidth = 20;
constexpr int kGreen = 2;
constexpr int kPlainFore = 7;

void EndLine() { WriteLineEnd(); }

void WriteRepeated(std::uint8_t ch, int count) {
  for (int i = 0; i < count; ++i) WriteCharAtCursor(ch);
}

// A text of a Display line as the board shows it: the mended text the
// script holds (BoardText), with each "|" ending the line.
void WriteDisplayText(std::string_view text) {
  for (const char c : BoardText(text)) {
    if (c == '|')
      EndLine();
    else
      WriteCharAtCursor(static_cast<std::uint8_t>(c));
  }
}

// "Wait for a key": one key byte, and the scan code of an extended key
// dropped with it.
void WaitForKey() {
  ReadKeyByte();
  if (KeyWaiting()) ReadKeyByte();
}

// The label as the script writes it: right-aligned to 20 columns when
// justifyLabels is on, else as stored; then a blank and the answer. The
// review shows it through Display, where a "|" ends the line; the answer
// file (OutputAnswer) keeps the bar as it is.
void WriteLabelledAnswer(int slot, bool display) {
  const CountedText<20>& label = questionnaire.Slot(slot).outputLabel;
  if (justifyLabels != 0) WriteRepeated(' ', kLabelWidth - static_cast<int>(label.Size()));
  if (display)
    WriteDisplayText(label.View());
  else
    WriteAtCursor(BoardText(label.View()));
  WriteCharAtCursor(' ');
  WriteAtCursor(previewAnswers[slot - 1].View());
  EndLine();
}

// A header as the caller sees it: a copy of at most 60 characters, centred
// on the 80-column row when centerHeaders is exactly "Y".
CountedText<60> HeaderCopy(const CountedText<61>& header) {
  CountedText<60> copy(header.View());
  if (questionnaire.centerHeaders.View() == "Y" && !copy.Empty()) {
    const int blanks = (kScreenCols - static_cast<int>(copy.Size())) / 2;
    CountedText<60> centred;
    for (int i = 0; i < blanks; ++i) centred.Append(' ');
    for (std::size_t i = 0; i < copy.Size(); ++i) centred.Append(copy[i]);
    copy = centred;
  }
  return copy;
}

// Columns a question row may use for its answer field, counted from the
// cursor: up to column 79, so that the cursor of a full field stands in
// column 80, still on the row. A field that fits there is shown whole, as
// the board shows it; the markoff's closing bracket may then land in column
// 80 and wrap the row, as it does on the board.
int FieldRoom(int startCol) { return textScreen.windowRight - startCol; }

// The answer field for an answer longer than the room on the row: width
// cells show the tail of the text, and the text scrolls left inside them as
// it grows, so the cursor never leaves the row. Up to capacity characters of
// PrintableChars are accepted. Enter and Esc both end the field.
//
// Precondition: the width cells and one more lie on the cursor's row inside
// the window, and width < capacity <= 255.
void EditScrollingAnswer(CountedText<255>& text, int capacity, int width) {
  int cursorCell = 0;  // cell of the field the cursor stands in
  auto show = [&]() {
    WriteRepeated(8, cursorCell);  // back to the field's first cell
    const int len = static_cast<int>(text.Size());
    const int shown = len < width ? len : width - 1;
    for (int i = len - shown; i < len; ++i) WriteCharAtCursor(text[static_cast<std::size_t>(i)]);
    WriteRepeated(' ', width - shown);
    WriteRepeated(8, width - shown);
    cursorCell = shown;
  };
  show();
  for (;;) {
    const std::uint8_t k = ReadKeyByte();
    if (k == 0) {  // an extended key: its scan code goes with it
      ReadKeyByte();
      continue;
    }
    if (k == Key::Enter || k == Key::Esc) return;
    if (PrintableChars.Contains(k) && static_cast<int>(text.Size()) < capacity) {
      text.Append(k);
      show();
    } else if (k == Key::Backspace && !text.Empty()) {
      text.RemoveLast();
      show();
    }
  }
}

}  // namespace

void PreviewQuestion(int slot) {
  const Question& question = questionnaire.Slot(slot);
  // The length the script's Ask line gives the caller.
  const int n = BoardAnswerLength(question.answerLength.View());
  const int textLength = static_cast<int>(question.questionText.Size());
  // The field starts after the text and its blank; an answer longer than the
  // room there is shown in a field as wide as the room, and the markoff
  // frames those same cells.
  const int room = FieldRoom(textLength + 2);
  const int shownLength = n < room ? n : room;

  if (useMarkoffs != 0) {
    SetForeground(questionnaire.borderColor);
    WriteRepeated(' ', textLength);
    WriteCharAtCursor('[');
    SetForeground(questionnaire.markoffColor);
    WriteRepeated('-', shownLength);
    SetForeground(questionnaire.borderColor);
    WriteCharAtCursor(']');
    EndLine();
  }

  SetForeground(questionnaire.questionColor);
  WriteDisplayText(question.questionText.View());
  WriteCharAtCursor(' ');

  ShowCursor();
  CountedText<255>& answer = previewAnswers[slot - 1];
  // A "|" in the question text moved the field to another row and column,
  // so the room is measured where the field really starts.
  const int fieldRoom = FieldRoom(textScreen.cursorCol);
  if (n <= fieldRoom) {
    EditField(answer, PrintableChars, n, false, false, ' ');
  } else {
    EditScrollingAnswer(answer, n, fieldRoom);
  }
  EndLine();
  EndLine();
  HideCursor();
}

void ExamplePreview() {
  SetWindow(1, kPreviewTop, kScreenCols, kPreviewBottom);
  SetForeground(kPlainFore);
  SetBackground(0);
  ClearWindow();

  const int limit = questionnaire.questionLimit;
  for (int q = 1; q <= limit; ++q) previewAnswers[q - 1].Clear();

  std::array<CountedText<60>, 3> headers;
  for (std::size_t h = 0; h < headers.size(); ++h) headers[h] = HeaderCopy(questionnaire.headers[h]);

  SetForeground(questionnaire.questionColor);
  for (const CountedText<60>& header : headers) {
    if (header.Empty()) continue;
    WriteDisplayText(header.View());
    EndLine();
  }
  EndLine();

  for (int q = 1; q <= limit; ++q)
    if (IsComplete(q)) PreviewQuestion(q);

  SetForeground(questionnaire.questionColor);
  std::uint8_t choice = ' ';

  const bool review = askBeforeSaving != 0;
  if (review) {
    ClearWindow();
    for (int q = 1; q <= limit; ++q)
      if (IsComplete(q)) WriteLabelledAnswer(q, true);
    EndLine();
    WriteAtCursor("Save these answers (Y/N)?");
    ShowCursor();
    while (choice == ' ') {
      std::uint8_t k = ReadKeyByte();
      // The scan code of an extended key is not a letter the caller typed.
      if (k == 0) {
        ReadKeyByte();
        continue;
      }
      if (k >= 'a' && k <= 'z') k = static_cast<std::uint8_t>(k - 32);
      if (k == 'Y' || k == 'N') choice = k;
    }
    HideCursor();
  }

  SetForeground(kPlainFore);
  EndLine();
  if (review) ClearWindow();

  SetForeground(kGreen);
  WriteAtCursor("\xFE SysOp Only: User Doesn't See This");
  EndLine();
  SetForeground(kPlainFore);

  const bool completed = !review || choice == 'Y';
  if (completed) {
    if (questionnaire.security > 0) {
      WriteAtCursor("Security level altered to ");
      WriteNumberAtCursor(questionnaire.security);
    } else {
      WriteAtCursor("No security change");
    }
    EndLine();
    for (int letter = 0; letter < 4; ++letter) {
      for (int number = 0; number < 8; ++number) {
        const std::uint8_t action = questionnaire.flagActions[letter][number];
        if (action != 1 && action != 2) continue;
        WriteAtCursor("Flag ");
        WriteCharAtCursor(static_cast<std::uint8_t>('A' + letter));
        WriteCharAtCursor(static_cast<std::uint8_t>('1' + number));
        WriteAtCursor(" set");
        WriteAtCursor(action == 1 ? " ON" : " OFF");
        EndLine();
      }
    }
  }
  if (review && choice == 'N') {
    WriteAtCursor("No security change");
    EndLine();
  }

  SetForeground(kGreen);
  WriteAtCursor("\xFE Pause: Press any key to continue...");
  SetForeground(kPlainFore);
  WaitForKey();
  EndLine();
  EndLine();

  SetForeground(kGreen);
  WriteAtCursor("\xFE Example Output File");
  EndLine();
  SetForeground(kPlainFore);
  WriteAtCursor("*** Miscellaneous User completed questionnaire at 12:15 on 01-Sep-82 ***");
  EndLine();
  if (completed) {
    for (int q = 1; q <= limit; ++q)
      if (IsComplete(q)) WriteLabelledAnswer(q, false);
  }

  SetForeground(kGreen);
  WriteAtCursor("\xFE Pause: Press any key to continue...");
  SetForeground(kPlainFore);
  WaitForKey();

  SetWindow(1, kPreviewTop, kScreenCols, kPreviewBottom);
  FillWindow(kDesktopChar, kDesktopAttr);
  SetWindow(1, 1, kScreenCols, 24);
}
