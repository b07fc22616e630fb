#include "screens/example_preview.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "config/settings.h"
#include "screens/board_name.h"
#include "boards/board_model.h"
#include "boards/board_text.h"
#include "textscreen/drawing.h"
#include "textscreen/field_editor.h"
#include "textscreen/menu_keys.h"
#include "terminal/keys.h"
#include "textscreen/text_screen.h"


namespace {

constexpr int kPreviewTop = 3;
constexpr int kPreviewBottom = 23;
constexpr int kLabelWidth = 20;
constexpr int kGreen = 2;

void EndLine(Run& run) { DosScreen& s = run.screen; WriteLineEnd(s); }

void WriteRepeated(Run& run, std::uint8_t ch, int count) {
  DosScreen& s = run.screen;
  for (int i = 0; i < count; ++i) WriteCharAtCursor(s, ch);
}

// The colour the board shows for the script's ChangeColor of a colour of
// the questionnaire (in the board's numbering, on black).
void SetBoardColour(Run& run, int colour) {
  DosScreen& s = run.screen;
  const std::uint8_t attr = ShownColourAttribute(run.board, colour);
  SetForeground(s, (attr & 15) + ((attr & 128) != 0 ? 16 : 0));
  SetBackground(s, (attr >> 4) & 7);
}

// A text of a Display line as the board shows it: the mended text the
// script holds, read as the board reads it (BoardShownText), with each "|"
// ending the line. The text is the line's whole text, with the blank or
// "|" the script writes after it: a backtick's reading depends on what
// follows it.
void WriteDisplayText(Run& run, std::string_view text) {
  DosScreen& s = run.screen;
  for (const char c : BoardShownText(run.board, text)) {
    if (c == '|')
      EndLine(run);
    else
      WriteCharAtCursor(s, static_cast<std::uint8_t>(c));
  }
}

// "Wait for a key": one key byte, and the scan code of an extended key
// dropped with it.
void WaitForKey(Run& run) {
  DosScreen& s = run.screen;
  ReadKeyByte(s);
  if (KeyWaiting(s)) ReadKeyByte(s);
}

// The label as the script writes it: right-aligned to 20 columns when
// justifyLabels is on, else as stored; then a blank and the answer. The
// review shows it through Display, where a "|" ends the line; the answer
// file (OutputAnswer) keeps the bar as it is.
void WriteLabelledAnswer(Run& run, int slot, bool display) {
  DosScreen& s = run.screen;
  const CountedText<20>& label = run.questionnaire.Slot(slot).outputLabel;
  const int shown = static_cast<int>(BoardLabelText(run.board, label.View()).size());
  if (run.settings.justifyLabels != 0 && !label.Empty()) WriteRepeated(run, ' ', kLabelWidth - shown);
  if (display) {
    WriteDisplayText(run, label.Str() + " ");
  } else {
    WriteAtCursor(s, BoardLabelText(run.board, label.View()));
    WriteCharAtCursor(s, ' ');
  }
  WriteAtCursor(s, run.previewAnswers[slot - 1].View());
  EndLine(run);
}

// A header as the caller sees it: the whole header (a loaded file may bring
// 61 characters, and the script writes them all), centred on the 80-column
// row when centerHeaders is exactly "Y" and cut to 61 as the script cuts it.
CountedText<61> HeaderCopy(Run& run, const CountedText<61>& header) {
  CountedText<61> copy(header.View());
  if (run.questionnaire.centerHeaders.View() == "Y" && !copy.Empty()) {
    const int blanks = (kScreenCols - static_cast<int>(copy.Size())) / 2;
    CountedText<61> centred;
    for (int i = 0; i < blanks; ++i) centred.Append(' ');
    for (std::size_t i = 0; i < copy.Size(); ++i) centred.Append(copy[i]);
    copy = centred;
  }
  return copy;
}

// Columns a question row may use for its answer field, counted from the
// cursor: up to column 79, so that the cursor of a full field stands in
// column 80, still on the row.
int FieldRoom(const DosScreen& s, int startCol) { return s.windowRight - startCol; }

// The cell count from the window's top-left cell to the cursor, and back.
int CellIndex(const DosScreen& s) {
  return (s.cursorRow - s.windowTop) * (s.windowRight - s.windowLeft + 1) + (s.cursorCol - s.windowLeft);
}
void GotoIndex(DosScreen& s, int index) {
  const int width = s.windowRight - s.windowLeft + 1;
  GotoCell(s, index % width + 1, index / width + 1);
}

// The answer field for an answer longer than the room on the row, as the
// board draws it: capacity cells from the cursor, running on into the next
// rows (the window scrolls up when they reach its bottom), the typed text
// filling them in order. Up to capacity characters of PrintableChars are
// accepted; Backspace takes back the last. Enter and Esc both end the
// field, with the cursor after the text.
void EditWrappingAnswer(Run& run, CountedText<255>& text, int capacity) {
  DosScreen& s = run.screen;
  WriteRepeated(run, ' ', capacity);
  const int start = CellIndex(s) - capacity;  // the cells have scrolled with the window
  const auto cursor = [&] { GotoIndex(s, start + static_cast<int>(text.Size())); };
  for (std::size_t i = 0; i < text.Size(); ++i) {
    GotoIndex(s, start + static_cast<int>(i));
    WriteCharAtCursor(s, text[i]);
  }
  cursor();
  for (;;) {
    const std::uint8_t k = ReadKeyByte(s);
    if (k == 0) {  // an extended key: its scan code goes with it
      ReadKeyByte(s);
      continue;
    }
    if (k == Key::Enter || k == Key::Esc) return;
    if (PrintableChars.Contains(k) && static_cast<int>(text.Size()) < capacity) {
      cursor();
      text.Append(k);
      WriteCharAtCursor(s, k);
      cursor();
    } else if (k == Key::Backspace && !text.Empty()) {
      text.RemoveLast();
      cursor();
      WriteCharAtCursor(s, ' ');
      cursor();
    }
  }
}

}  // namespace

void PreviewQuestion(Run& run, int slot) {
  DosScreen& s = run.screen;
  const Question& question = run.questionnaire.Slot(slot);
  // The length the script's Ask line gives the caller: the markoff has as
  // many dashes, running on into the next row as on the board.
  const int n = BoardAskLength(run.board, question.answerLength.View());
  const int textLength = static_cast<int>(BoardShownText(run.board, question.questionText.View()).size());

  if (run.settings.useMarkoffs != 0) {
    SetBoardColour(run, run.questionnaire.borderColor);
    WriteRepeated(run, ' ', textLength);
    WriteCharAtCursor(s, '[');
    SetBoardColour(run, run.questionnaire.markoffColor);
    WriteRepeated(run, '-', n);
    SetBoardColour(run, run.questionnaire.borderColor);
    WriteCharAtCursor(s, ']');
    EndLine(run);
  }

  SetBoardColour(run, run.questionnaire.questionColor);
  WriteDisplayText(run, question.questionText.Str() + " ");

  ShowCursor(s);
  CountedText<255>& answer = run.previewAnswers[slot - 1];
  // A "|" in the question text moved the field to another row and column,
  // so the room is measured where the field really starts.
  const int fieldRoom = FieldRoom(s, s.cursorCol);
  if (n <= fieldRoom) {
    EditField(s, answer, PrintableChars, n, false, false, ' ');
  } else if (DescriptionOf(run.board).longFieldStartsNextRow) {
    // The blanks run on into the next row, and the move back over them
    // stops at that row's first column, where the answer is typed.
    WriteRepeated(run, ' ', n);
    GotoCell(s, 1, s.cursorRow - s.windowTop + 1);
    EditField(s, answer, PrintableChars, n, false, false, ' ');
  } else {
    EditWrappingAnswer(run, answer, n);
  }
  EndLine(run);
  EndLine(run);
  HideCursor(s);
}

namespace {

// The three headers, each on its own line, and a blank line under them.
void ShowHeaders(Run& run) {
  std::array<CountedText<61>, 3> headers;
  for (std::size_t h = 0; h < headers.size(); ++h) headers[h] = HeaderCopy(run, run.questionnaire.headers[h]);

  SetBoardColour(run, run.questionnaire.questionColor);
  for (const CountedText<61>& header : headers) {
    if (header.Empty()) continue;
    WriteDisplayText(run, header.Str() + "|");
  }
  EndLine(run);
}

// Every complete question, asked in slot order.
void AskQuestions(Run& run) {
  const int limit = run.questionnaire.questionLimit;
  for (int q = 1; q <= limit; ++q)
    if (IsComplete(run.questionnaire.Slot(q))) PreviewQuestion(run, q);
}

// Every complete question's labelled answer, for the review (display) or
// the answer file.
void WriteAnswers(Run& run, bool display) {
  const int limit = run.questionnaire.questionLimit;
  for (int q = 1; q <= limit; ++q)
    if (IsComplete(run.questionnaire.Slot(q))) WriteLabelledAnswer(run, q, display);
}

// The review: the answers again, then "Save these answers (Y/N)?" until the
// caller types Y or N (either case). Returns 'Y' or 'N'.
std::uint8_t ReviewAnswers(Run& run) {
  DosScreen& s = run.screen;
  // The board's ClearScreen clears in a colour of its own (EleBBS cyan,
  // ProBoard bright white); the script writes the question colour again
  // before the first label.
  if (const int cleared = DescriptionOf(run.board).colourAfterClearScreen; cleared >= 0) {
    SetForeground(s, cleared);
    SetBackground(s, 0);
  }
  ClearWindow(s);
  SetBoardColour(run, run.questionnaire.questionColor);
  WriteAnswers(run, true);
  EndLine(run);
  WriteAtCursor(s, "Save these answers (Y/N)?");
  ShowCursor(s);
  std::uint8_t choice = ' ';
  while (choice == ' ') {
    std::uint8_t k = ReadKeyByte(s);
    // The scan code of an extended key is not a letter the caller typed.
    if (k == 0) {
      ReadKeyByte(s);
      continue;
    }
    k = UpperCaseKey(k);
    if (k == 'Y' || k == 'N') choice = k;
  }
  HideCursor(s);
  return choice;
}

// A green note only the sysop sees in the preview, ended by a line end when
// endLine is set; the colour goes back to plain after it.
void WriteSysopNote(Run& run, std::string_view note, bool endLine) {
  DosScreen& s = run.screen;
  SetForeground(s, kGreen);
  WriteAtCursor(s, note);
  if (endLine) EndLine(run);
  SetForeground(s, kPlainFore);
}

// What the board does on completion: the security change and each flag set
// on or off.
void ShowCompletionChanges(Run& run) {
  DosScreen& s = run.screen;
  if (run.questionnaire.security > 0) {
    WriteAtCursor(s, "Security level altered to ");
    WriteNumberAtCursor(s, run.questionnaire.security);
  } else {
    WriteAtCursor(s, "No security change");
  }
  EndLine(run);
  for (int letter = 0; letter < 4; ++letter) {
    for (int number = 0; number < 8; ++number) {
      const std::uint8_t action = run.questionnaire.flagActions[letter][number];
      if (action != 1 && action != 2) continue;
      WriteAtCursor(s, "Flag ");
      WriteCharAtCursor(s, static_cast<std::uint8_t>('A' + letter));
      WriteCharAtCursor(s, static_cast<std::uint8_t>('1' + number));
      WriteAtCursor(s, " set");
      WriteAtCursor(s, action == 1 ? " ON" : " OFF");
      EndLine(run);
    }
  }
}

// The answer file's example: its heading line, then the labelled answers
// when the caller completed the questionnaire.
void ShowExampleOutputFile(Run& run, bool completed) {
  DosScreen& s = run.screen;
  WriteSysopNote(run, "\xFE Example Output File", true);
  WriteAtCursor(s, "*** Miscellaneous User completed questionnaire at 12:15 on 01-Sep-82 ***");
  EndLine(run);
  if (completed) WriteAnswers(run, false);
}

void PauseForKey(Run& run) {
  WriteSysopNote(run, "\xFE Pause: Press any key to continue...", false);
  WaitForKey(run);
}

}  // namespace

void ExamplePreview(Run& run) {
  DosScreen& s = run.screen;
  ShowBoardName(run);
  SetWindow(s, 1, kPreviewTop, kScreenCols, kPreviewBottom);
  SetForeground(s, kPlainFore);
  SetBackground(s, 0);
  ClearWindow(s);

  const int limit = run.questionnaire.questionLimit;
  for (int q = 1; q <= limit; ++q) run.previewAnswers[q - 1].Clear();

  ShowHeaders(run);
  AskQuestions(run);

  SetBoardColour(run, run.questionnaire.questionColor);
  const bool review = run.settings.askBeforeSaving != 0;
  const std::uint8_t choice = review ? ReviewAnswers(run) : ' ';

  SetForeground(s, kPlainFore);
  EndLine(run);
  if (review) ClearWindow(s);

  WriteSysopNote(run, "\xFE SysOp Only: User Doesn't See This", true);

  const bool completed = !review || choice == 'Y';
  if (completed) ShowCompletionChanges(run);
  if (review && choice == 'N') {
    WriteAtCursor(s, "No security change");
    EndLine(run);
  }

  PauseForKey(run);
  EndLine(run);
  EndLine(run);

  ShowExampleOutputFile(run, completed);
  PauseForKey(run);

  SetWindow(s, 1, kPreviewTop, kScreenCols, kPreviewBottom);
  FillWindow(s, kDesktopChar, kDesktopAttr);
  SetWindow(s, 1, 1, kScreenCols, 24);
}
