#include "screens/example_preview.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "questionnaire/questionnaire_extension.h"
#include "text/ascii_case.h"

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

void EndLine(Run& run) {
  DosScreen& s = run.screen;
  WriteLineEnd(s);
}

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
  const CountedText<20>& label = QuestionAt(run.questionnaire, run.extension, slot).outputLabel;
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

// The answer field of a board that scrolls it sideways (EleBBS): width
// cells from the cursor, and the cell after them for the cursor; up to
// capacity characters, of which the cells show those from the view's
// start. The view moves on when the cursor would pass the cell after the
// field, and back when Backspace takes the character before the view.
void EditScrollingAnswer(Run& run, CountedText<255>& text, int capacity, int width) {
  DosScreen& s = run.screen;
  const int col = s.cursorCol - s.windowLeft + 1, row = s.cursorRow - s.windowTop + 1;
  int start = 0;  // the first character the field shows
  for (;;) {
    const int length = static_cast<int>(text.Size());
    if (length - start > width) start += length - start - 4;
    if (length < start) start -= width - 5;
    if (start < 0) start = 0;
    GotoCell(s, col, row);
    for (int i = 0; i <= width && col + i < kScreenCols; ++i)
      WriteCharAtCursor(s, start + i < length ? text[static_cast<std::size_t>(start + i)] : ' ');
    const int cursorCol = col + length - start;
    GotoCell(s, cursorCol < kScreenCols ? cursorCol : kScreenCols, row);
    const std::uint8_t k = ReadKeyByte(s);
    if (k == 0) {  // an extended key: its scan code goes with it
      ReadKeyByte(s);
      continue;
    }
    if (k == Key::Enter || k == Key::Esc) return;
    if (PrintableChars.Contains(k) && length < capacity)
      text.Append(k);
    else if (k == Key::Backspace && length > 0)
      text.RemoveLast();
  }
}

}  // namespace

namespace {

// Capitalise ON: the first letter of each word raised, the rest lowered.
void Capitalise(CountedText<255>& text) {
  bool wordStart = true;
  std::string out;
  for (std::size_t i = 0; i < text.Size(); ++i) {
    const char c = static_cast<char>(text[i]);
    out += wordStart ? UpperAscii(c) : (c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
    wordStart = c == ' ';
  }
  text.Assign(out);
}

// A choice or yes/no question: the options (a choice's), the question, and
// a key the board takes (either case), shown and ended by a line end as the
// board echoes it.
void PreviewChoice(Run& run, int number) {
  DosScreen& s = run.screen;
  const Question& question = QuestionAt(run.questionnaire, run.extension, number);
  const QuestionForm& form = run.extension.Form(number);
  SetBoardColour(run, run.questionnaire.questionColor);
  std::string keys = "YN";
  if (form.kind == QuestionKind::Choice) {
    keys.clear();
    for (const ChoiceOption& option : form.options) {
      WriteDisplayText(run, std::string(1, option.key) + ") " + std::string(option.text.View()) + "|");
      keys += option.key;
    }
  }
  WriteDisplayText(run, question.questionText.View());
  WriteCharAtCursor(s, ' ');
  ShowCursor(s);
  std::uint8_t key = 0;
  while (key == 0) {
    std::uint8_t k = ReadKeyByte(s);
    if (k == 0) {  // an extended key's scan code is no key of the choice
      ReadKeyByte(s);
      continue;
    }
    k = UpperCaseKey(k);
    if (keys.find(static_cast<char>(k)) != std::string::npos) key = k;
  }
  run.previewAnswers[static_cast<std::size_t>(number - 1)].Assign(std::string(1, static_cast<char>(key)));
  WriteCharAtCursor(s, key);
  EndLine(run);
  EndLine(run);
  HideCursor(s);
}

}  // namespace

void PreviewQuestion(Run& run, int slot) {
  DosScreen& s = run.screen;
  if (run.extension.Form(slot).kind != QuestionKind::FreeText) return PreviewChoice(run, slot);
  const Question& question = QuestionAt(run.questionnaire, run.extension, slot);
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
  CountedText<255>& answer = run.previewAnswers[static_cast<std::size_t>(slot - 1)];
  // A "|" in the question text moved the field to another row and column,
  // so the room is measured where the field really starts.
  const int fieldRoom = FieldRoom(s, s.cursorCol);
  const int fieldCol = s.cursorCol - s.windowLeft + 1, fieldRow = s.cursorRow - s.windowTop + 1;
  const int scrollingEnd = DescriptionOf(run.board).scrollingFieldLastColumn;
  if (scrollingEnd > 0 && n > scrollingEnd - s.cursorCol + 1) {
    const int width = scrollingEnd - s.cursorCol + 1;
    EditScrollingAnswer(run, answer, n, width > 0 ? width : 0);
  } else if (n <= fieldRoom) {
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
  if (run.extension.Form(slot).capitalise) {
    // The board capitalises as the caller types; the field shows the result.
    Capitalise(answer);
    if (n <= fieldRoom) {
      GotoCell(s, fieldCol, fieldRow);
      WriteAtCursor(s, answer.View());
    }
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

// A green note only the sysop sees in the preview, ended by a line end when
// endLine is set; the colour goes back to plain after it.
void WriteSysopNote(Run& run, std::string_view note, bool endLine) {
  DosScreen& s = run.screen;
  SetForeground(s, kGreen);
  WriteAtCursor(s, note);
  if (endLine) EndLine(run);
  SetForeground(s, kPlainFore);
}

// What the preview keeps of one run through the questions: which questions
// were asked, and the security and flag changes that applied, in order.
struct Walk {
  std::array<bool, kMostQuestions + 1> asked{};
  std::vector<SequenceItem> applied;
};

// Runs a sequence as the board does: an If whose answer doesn't equal its
// value (case does not count) skips to its Else or EndIf; questions ask,
// steps pause or name the file shown, changes are noted.
void RunSequence(Run& run, const std::vector<SequenceItem>& items, Walk& walk) {
  DosScreen& s = run.screen;
  std::vector<bool> running;  // per open If: whether its lines run
  const auto active = [&running] { return running.empty() || running.back(); };
  for (const SequenceItem& item : items) {
    switch (item.kind) {
      case ItemKind::If: {
        const bool outer = active();
        const CountedText<255>& answer = run.previewAnswers[static_cast<std::size_t>(item.number - 1)];
        running.push_back(outer && EqualsIgnoringCase(answer.View(), item.text));
        continue;
      }
      case ItemKind::Else: {
        if (running.empty()) continue;
        const bool was = running.back();
        running.pop_back();
        // Its lines run when the enclosing blocks run and the If's test failed.
        running.push_back(active() && !was);
        continue;
      }
      case ItemKind::EndIf:
        if (!running.empty()) running.pop_back();
        continue;
      default:
        break;
    }
    if (!active()) continue;
    switch (item.kind) {
      case ItemKind::Question:
        if (IsAsked(run.questionnaire, run.extension, item.number)) {
          PreviewQuestion(run, item.number);
          walk.asked[static_cast<std::size_t>(item.number)] = true;
        }
        break;
      case ItemKind::WaitEnter:
        ShowCursor(s);
        while (ReadKeyByte(s) != Key::Enter) {
          if (KeyWaiting(s)) ReadKeyByte(s);
        }
        HideCursor(s);
        EndLine(run);
        break;
      case ItemKind::DisplayFile:
        WriteSysopNote(run, "\xFE DisplayFile " + item.text, true);
        SetBoardColour(run, run.questionnaire.questionColor);
        break;
      default:
        walk.applied.push_back(item);
        break;
    }
  }
}

// Every complete question, asked in order, the conditions and steps among them.
void AskQuestions(Run& run, Walk& walk) { RunSequence(run, run.extension.AskingSequence(), walk); }

// The labelled answers: for the review (display) every question asked, as
// the script lists them all; for the answer file the questions whose
// OutputAnswer ran (with the review, every one).
void WriteAnswers(Run& run, bool display, const Walk& walk) {
  const bool all = display || run.settings.askBeforeSaving != 0;
  for (int q : AskedQuestions(run.questionnaire, run.extension))
    if (all || walk.asked[static_cast<std::size_t>(q)]) WriteLabelledAnswer(run, q, display);
}

// The review: the answers again, then "Save these answers (Y/N)?" until the
// caller types Y or N (either case). Returns 'Y' or 'N'.
std::uint8_t ReviewAnswers(Run& run, const Walk& walk) {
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
  WriteAnswers(run, true, walk);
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

// What the board does on completion: the security change and each flag set
// on or off.
void ShowCompletionChanges(Run& run, const std::vector<SequenceItem>& applied) {
  DosScreen& s = run.screen;
  const auto securityLine = [&](int level) {
    WriteAtCursor(s, "Security level altered to ");
    WriteNumberAtCursor(s, level);
    EndLine(run);
  };
  const auto flagLine = [&](char letter, char number, bool on) {
    WriteAtCursor(s, "Flag ");
    WriteCharAtCursor(s, static_cast<std::uint8_t>(letter));
    WriteCharAtCursor(s, static_cast<std::uint8_t>(number));
    WriteAtCursor(s, " set");
    WriteAtCursor(s, on ? " ON" : " OFF");
    EndLine(run);
  };
  const bool conditionalSecurity = std::any_of(applied.begin(), applied.end(),
                                               [](const SequenceItem& i) { return i.kind == ItemKind::SetSecurity; });
  if (run.questionnaire.security > 0) {
    securityLine(run.questionnaire.security);
  } else if (!conditionalSecurity) {
    WriteAtCursor(s, "No security change");
    EndLine(run);
  }
  for (const SequenceItem& item : applied)
    if (item.kind == ItemKind::SetSecurity) securityLine(item.number);
  for (int letter = 0; letter < 4; ++letter) {
    for (int number = 0; number < 8; ++number) {
      const std::uint8_t action = run.questionnaire.flagActions[letter][number];
      if (action != 1 && action != 2) continue;
      flagLine(static_cast<char>('A' + letter), static_cast<char>('1' + number), action == 1);
    }
  }
  // The changes that applied for the answers given, in the script's order.
  for (const SequenceItem& item : applied)
    if (item.kind == ItemKind::SetFlag) flagLine(FlagName(item.number)[0], FlagName(item.number)[1], item.on);
}

// The answer file's example: its heading line, then the labelled answers
// when the caller completed the questionnaire.
void ShowExampleOutputFile(Run& run, bool completed, const Walk& walk) {
  DosScreen& s = run.screen;
  WriteSysopNote(run, "\xFE Example Output File", true);
  WriteAtCursor(s, "*** Miscellaneous User completed questionnaire at 12:15 on 01-Sep-82 ***");
  EndLine(run);
  if (completed) WriteAnswers(run, false, walk);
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
  // The script starts with ClearScreen, which a board may clear in a
  // colour of its own.
  const int cleared = DescriptionOf(run.board).colourAfterClearScreen;
  SetForeground(s, cleared >= 0 ? cleared : kPlainFore);
  SetBackground(s, 0);
  ClearWindow(s);

  const int limit = run.questionnaire.questionLimit;
  for (int q = 1; q <= limit; ++q) run.previewAnswers[q - 1].Clear();
  for (int q = kQuestionSlots + 1; q <= kMostQuestions; ++q) run.previewAnswers[q - 1].Clear();

  ShowHeaders(run);
  Walk walk;
  AskQuestions(run, walk);

  SetBoardColour(run, run.questionnaire.questionColor);
  const bool review = run.settings.askBeforeSaving != 0;
  const std::uint8_t choice = review ? ReviewAnswers(run, walk) : ' ';

  SetForeground(s, kPlainFore);
  EndLine(run);
  if (review) ClearWindow(s);

  WriteSysopNote(run, "\xFE SysOp Only: User Doesn't See This", true);

  const bool completed = !review || choice == 'Y';
  if (completed) {
    // The changes after the answers run only once they are recorded.
    std::vector<SequenceItem> applied = walk.applied;
    Walk after;
    RunSequence(run, run.extension.afterAnswers, after);
    applied.insert(applied.end(), after.applied.begin(), after.applied.end());
    ShowCompletionChanges(run, applied);
  }
  if (review && choice == 'N') {
    WriteAtCursor(s, "No security change");
    EndLine(run);
    // Changes among the questions ran before the review.
    for (const SequenceItem& item : walk.applied) {
      if (item.kind != ItemKind::SetFlag) continue;
      WriteAtCursor(s, "Flag " + FlagName(item.number) + (item.on ? " set ON" : " set OFF"));
      EndLine(run);
    }
  }

  PauseForKey(run);
  EndLine(run);
  EndLine(run);

  ShowExampleOutputFile(run, completed, walk);
  PauseForKey(run);

  SetWindow(s, 1, kPreviewTop, kScreenCols, kPreviewBottom);
  FillWindow(s, kDesktopChar, kDesktopAttr);
  SetWindow(s, 1, 1, kScreenCols, 24);
}
