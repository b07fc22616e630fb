#include "textscreen/text_screen.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "terminal/console.h"

namespace {

void NewLine(DosScreen& s) {
  if (s.cursorRow < s.windowBottom) {
    ++s.cursorRow;
    return;
  }
  s.cursorRow = s.windowBottom;
  // Scroll the window's columns up one row; cells outside stay as they are.
  for (int row = s.windowTop; row < s.windowBottom; ++row)
    for (int col = s.windowLeft; col <= s.windowRight; ++col) s.At(col, row) = s.At(col, row + 1);
  for (int col = s.windowLeft; col <= s.windowRight; ++col) s.At(col, s.windowBottom) = Cell{32, s.currentAttr};
}

// The byte as a character in the cell at the cursor, which advances.
void PutGlyph(DosScreen& s, std::uint8_t byte) {
  s.At(s.cursorCol, s.cursorRow) = Cell{byte, s.currentAttr};
  ++s.cursorCol;
  if (s.cursorCol > s.windowRight) {
    s.cursorCol = s.windowLeft;
    NewLine(s);
  }
}

void PutByte(DosScreen& s, std::uint8_t byte) {
  switch (byte) {
    case 13:
      s.cursorCol = s.windowLeft;
      return;
    case 10:
      NewLine(s);
      return;
    case 8:
      if (s.cursorCol > s.windowLeft) --s.cursorCol;
      return;
    default:
      PutGlyph(s, byte);
  }
}

// Ctrl-Break: "^C" and a line end at the cursor, then the program ends with
// exit code 255. Nothing is saved.
[[noreturn]] void HandleBreak(DosScreen& s) {
  s.breakPending = false;
  s.pendingScanCode = 0;
  for (std::uint8_t b : std::string_view("^C\r\n")) PutByte(s, b);
  EndProgram(s, 255, EndKind::Break);
}

// A Ctrl-Break that the console has taken becomes the screen's to act on.
void NoteBreak(DosScreen& s) {
  if (s.console.BreakRequested()) s.breakPending = true;
}

// Output is where a break or an ending signal that came outside a key read
// is noticed, so a long stretch of output ends promptly; while ends are
// held it is only remembered.
void CheckBreak(DosScreen& s) {
  if (s.endsHeld)
    NoteBreak(s);
  else
    EndIfRequested(s);
}

}  // namespace

DosScreen::DosScreen(Console& console) : console(console) {
  videoMode = console.VideoMode();
  savedCursorShape = console.InitialCursorShape();
  cursorShape = savedCursorShape;
  // The attribute of the cell under the cursor, blink cleared.
  currentAttr = At(cursorCol, cursorRow).attr & 127;
}

void SetWindow(DosScreen& s, int left, int top, int right, int bottom) {
  if (left < 1 || left > right || right > kScreenCols) return;
  if (top < 1 || top > bottom || bottom > kScreenRows) return;
  s.windowLeft = static_cast<std::uint8_t>(left);
  s.windowTop = static_cast<std::uint8_t>(top);
  s.windowRight = static_cast<std::uint8_t>(right);
  s.windowBottom = static_cast<std::uint8_t>(bottom);
  s.cursorCol = s.windowLeft;
  s.cursorRow = s.windowTop;
}

void GotoCell(DosScreen& s, int x, int y) {
  if (x < 1 || y < 1) return;
  const int col = s.windowLeft + x - 1;
  const int row = s.windowTop + y - 1;
  if (col > s.windowRight || row > s.windowBottom) return;
  s.cursorCol = static_cast<std::uint8_t>(col);
  s.cursorRow = static_cast<std::uint8_t>(row);
}

void ClearWindow(DosScreen& s) {
  for (int row = s.windowTop; row <= s.windowBottom; ++row)
    for (int col = s.windowLeft; col <= s.windowRight; ++col) s.At(col, row) = Cell{32, s.currentAttr};
  s.cursorCol = s.windowLeft;
  s.cursorRow = s.windowTop;
}

void SetWholeScreen(DosScreen& s) { SetWindow(s, 1, 1, kScreenCols, kScreenRows); }

void ClearWholeScreen(DosScreen& s) {
  SetWholeScreen(s);
  SetBackground(s, 0);
  ClearWindow(s);
}

void ClearToLineEnd(DosScreen& s) {
  for (int col = s.cursorCol; col <= s.windowRight; ++col) s.At(col, s.cursorRow) = Cell{32, s.currentAttr};
}

void SetForeground(DosScreen& s, int colour) {
  colour &= 255;
  if (colour >= 16) colour = (colour % 16) + 128;
  s.currentAttr = static_cast<std::uint8_t>((s.currentAttr & 112) | colour);
}

void SetBackground(DosScreen& s, int colour) {
  s.currentAttr = static_cast<std::uint8_t>((s.currentAttr & 143) | ((colour & 7) * 16));
}

void WriteAtCursor(DosScreen& s, std::string_view text) {
  for (char c : text) PutByte(s, static_cast<std::uint8_t>(c));
  CheckBreak(s);
}

void WriteCharAtCursor(DosScreen& s, std::uint8_t ch) {
  PutByte(s, ch);
  CheckBreak(s);
}

void WriteGlyphsAtCursor(DosScreen& s, std::string_view text) {
  for (char c : text) PutGlyph(s, static_cast<std::uint8_t>(c));
  CheckBreak(s);
}

void WriteGlyphAtCursor(DosScreen& s, std::uint8_t ch) {
  PutGlyph(s, ch);
  CheckBreak(s);
}

void WriteNumberAtCursor(DosScreen& s, long number) { WriteAtCursor(s, std::to_string(number)); }

void WriteLineEnd(DosScreen& s) { WriteAtCursor(s, "\r\n"); }

void ShowScreen(DosScreen& s) { s.console.Present(s); }

bool EndRequested(DosScreen& s) {
  NoteBreak(s);
  return s.breakPending || s.console.EndRequested() != 0;
}

void EndIfRequested(DosScreen& s) {
  NoteBreak(s);
  if (s.breakPending) HandleBreak(s);
  if (const int code = s.console.EndRequested(); code != 0) EndProgram(s, code, EndKind::InputEnded);
}

std::uint8_t ReadKeyByte(DosScreen& s) {
  if (s.pendingScanCode != 0) {
    const std::uint8_t scan = s.pendingScanCode;
    s.pendingScanCode = 0;
    return scan;
  }
  Console& console = s.console;
  NoteBreak(s);
  if (s.breakPending) HandleBreak(s);
  console.Present(s);
  const KeyRead read = console.ReadKey();
  switch (read.kind) {
    case KeyRead::Kind::Break:
      HandleBreak(s);
    case KeyRead::Kind::Closed:
      EndProgram(s, read.exitCode, EndKind::InputEnded);
    case KeyRead::Kind::Key:
      break;
  }
  if (read.key.ch != 0) return read.key.ch;
  if (read.key.scan == 0) return 3;  // the Ctrl-Break key's own code
  s.pendingScanCode = read.key.scan;
  return 0;
}

bool KeyWaiting(DosScreen& s) { return s.pendingScanCode != 0 || s.console.KeyAvailable(); }

void ToneOn(DosScreen& s, unsigned frequency) {
  if (frequency <= 18) return;
  s.console.ToneOn(frequency);
}

void Pause(DosScreen& s, unsigned milliseconds) {
  if (milliseconds == 0) return;
  Console& console = s.console;
  // A long pause shows what is on the screen; a beep's pause does not
  // need a frame of its own.
  if (milliseconds >= 100) console.Present(s);
  console.Sleep(milliseconds);
}

std::uint8_t GetVideoMode(DosScreen& s) { return s.videoMode; }

void SaveScreenImage(const DosScreen& s, ScreenImage& image) {
  std::size_t i = 0;
  for (const auto& row : s.cells)
    for (const Cell& cell : row) {
      image[i++] = cell.ch;
      image[i++] = cell.attr;
    }
}

void RestoreScreenImage(DosScreen& s, const ScreenImage& image) {
  std::size_t i = 0;
  for (auto& row : s.cells)
    for (Cell& cell : row) {
      cell.ch = image[i++];
      cell.attr = image[i++];
    }
}

void SetCursorShape(DosScreen& s, CursorShape shape) {
  s.cursorShape = shape;
  s.console.SetCursorShape(shape);
}

void HideCursor(DosScreen& s) { SetCursorShape(s, kHiddenCursor); }

void ShowCursor(DosScreen& s) { SetCursorShape(s, GetVideoMode(s) == 7 ? kEditCursorMono : kEditCursorColour); }

void RestoreCursor(DosScreen& s) { SetCursorShape(s, s.savedCursorShape); }

void EndProgram(DosScreen& s, int exitCode, EndKind kind, std::string_view message) {
  std::string text(message);
  // Once only: whatever the hook does must not end the program through it
  // again.
  if (std::function<std::string(EndKind)> beforeEnd = std::exchange(s.beforeEnd, nullptr)) {
    const std::string more = beforeEnd(kind);
    if (!more.empty()) text += (text.empty() ? "" : "\n") + more;
  }
  RestoreCursor(s);
  s.console.Terminate(exitCode, kind, text, s);
  std::abort();  // a console's Terminate never returns
}

void FatalError(DosScreen& s, int errorNumber, std::string_view message) {
  EndProgram(s, errorNumber, EndKind::Fatal, message);
}
