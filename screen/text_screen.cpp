/*
 * Keeps the whole text screen in one shared object, textScreen, which every function here reads or
 * changes. Writing a byte only alters its cells and cursor; the console gets the picture when
 * ReadKeyByte waits for a key, when Pause lasts 100 ms or more, or when the program ends.
 * InitTextScreen has to run after a console is installed and before anything is drawn. Each public
 * write ends by looking for a break or an ending signal, and both of those leave through
 * EndProgram.
 */
#include "screen/text_screen.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "terminal/console.h"

TextScreen textScreen;

namespace {

// Moves down one row without touching the column, so a line feed alone continues under the last
// character. On the window's bottom row the text moves up instead and the cursor stays on that
// row.
void NewLine() {
  TextScreen& s = textScreen;
  if (s.cursorRow < s.windowBottom) {
    ++s.cursorRow;
    return;
  }
  s.cursorRow = s.windowBottom;
  // Scroll the window's columns up one row; cells outside stay as they are.
  for (int row = s.windowTop; row < s.windowBottom; ++row)
    for (int col = s.windowLeft; col <= s.windowRight; ++col) s.At(col, row) = s.At(col, row + 1);
  for (int col = s.windowLeft; col <= s.windowRight; ++col)
    s.At(col, s.windowBottom) = Cell{32, s.currentAttr};
}

// The byte as a character in the cell at the cursor, which advances.
void PutGlyph(std::uint8_t byte) {
  TextScreen& s = textScreen;
  s.At(s.cursorCol, s.cursorRow) = Cell{byte, s.currentAttr};
  ++s.cursorCol;
  // The wrap happens as soon as the last column is filled, not when the next character comes. In a
  // full 80 x 25 window a glyph written at column 80, row 25 therefore scrolls at once, and ends
  // up on row 24.
  if (s.cursorCol > s.windowRight) {
    s.cursorCol = s.windowLeft;
    NewLine();
  }
}

void PutByte(std::uint8_t byte) {
  TextScreen& s = textScreen;
  switch (byte) {
    case 13:
      s.cursorCol = s.windowLeft;
      return;
    case 10:
      NewLine();
      return;
    // Backspace only moves the cursor: the character it passes over stays, and at the window's
    // left edge nothing happens.
    case 8:
      if (s.cursorCol > s.windowLeft) --s.cursorCol;
      return;
    default:
      PutGlyph(byte);
  }
}

// Ctrl-Break: "^C" and a line end at the cursor, then the program ends with
// exit code 255. Nothing is saved.
[[noreturn]] void HandleBreak() {
  textScreen.breakPending = false;
  textScreen.pendingScanCode = 0;
  // PutByte is used rather than WriteAtCursor because that ends in CheckBreak, which could lead
  // straight back here while the console still reports the break.
  for (std::uint8_t b : std::string_view("^C\r\n")) PutByte(b);
  EndProgram(255, EndKind::Break);
}

// Output is where a break or an ending signal that came outside a key read
// is noticed, so a long stretch of output (Save's echo) ends promptly.
void CheckBreak() {
  Console& console = CurrentConsole();
  // The request is copied into breakPending before it is acted on, and a break is handled ahead of
  // an ending signal, so the exit code is 255 when both are present.
  if (console.BreakRequested()) textScreen.breakPending = true;
  if (textScreen.breakPending) HandleBreak();
  if (const int code = console.EndRequested(); code != 0) EndProgram(code, EndKind::InputEnded);
}

}  // namespace

void InitTextScreen() {
  Console& console = CurrentConsole();
  textScreen = TextScreen{};
  textScreen.videoMode = console.VideoMode();
  textScreen.savedCursorShape = console.InitialCursorShape();
  textScreen.cursorShape = textScreen.savedCursorShape;
  // The attribute of the cell under the cursor, blink cleared.
  textScreen.currentAttr = textScreen.At(textScreen.cursorCol, textScreen.cursorRow).attr & 127;
}

// The corners are screen positions, not relative to the old window. A rectangle that is reversed
// or leaves the screen is ignored, with window and cursor unchanged; an accepted one puts the
// cursor in its top left cell.
void SetWindow(int left, int top, int right, int bottom) {
  if (left < 1 || left > right || right > kScreenCols) return;
  if (top < 1 || top > bottom || bottom > kScreenRows) return;
  TextScreen& s = textScreen;
  s.windowLeft = static_cast<std::uint8_t>(left);
  s.windowTop = static_cast<std::uint8_t>(top);
  s.windowRight = static_cast<std::uint8_t>(right);
  s.windowBottom = static_cast<std::uint8_t>(bottom);
  s.cursorCol = s.windowLeft;
  s.cursorRow = s.windowTop;
}

void GotoCell(int x, int y) {
  TextScreen& s = textScreen;
  if (x < 1 || y < 1) return;
  // With the window's left edge at 5, x = 29 gives column 33. The sum stays an int until it has
  // been checked against the window, so a large x cannot wrap round into a valid column; a
  // position outside leaves the cursor where it was.
  const int col = s.windowLeft + x - 1;
  const int row = s.windowTop + y - 1;
  if (col > s.windowRight || row > s.windowBottom) return;
  s.cursorCol = static_cast<std::uint8_t>(col);
  s.cursorRow = static_cast<std::uint8_t>(row);
}

void ClearWindow() {
  TextScreen& s = textScreen;
  for (int row = s.windowTop; row <= s.windowBottom; ++row)
    for (int col = s.windowLeft; col <= s.windowRight; ++col) s.At(col, row) = Cell{32, s.currentAttr};
  s.cursorCol = s.windowLeft;
  s.cursorRow = s.windowTop;
}

// Blanks from the cursor's own cell to the window's right edge in the current attribute, and
// leaves the cursor in place.
void ClearToLineEnd() {
  TextScreen& s = textScreen;
  for (int col = s.cursorCol; col <= s.windowRight; ++col)
    s.At(col, s.cursorRow) = Cell{32, s.currentAttr};
}

void SetForeground(int colour) {
  colour &= 255;
  // Values from 16 up mean a blinking colour: 20 becomes 4 + 128 = 132, colour 4 with the blink
  // bit set.
  if (colour >= 16) colour = (colour % 16) + 128;
  // The mask 112 keeps just the background bits, so the old foreground goes and so does an old
  // blink.
  textScreen.currentAttr = static_cast<std::uint8_t>((textScreen.currentAttr & 112) | colour);
}

void SetBackground(int colour) {
  // The mask 143 keeps the foreground and the blink bit. Only the low three bits of the colour
  // count, so 9 gives the same background as 1.
  textScreen.currentAttr =
      static_cast<std::uint8_t>((textScreen.currentAttr & 143) | ((colour & 7) * 16));
}

void WriteAtCursor(std::string_view text) {
  // The text goes out whole before the break check, so a break never cuts a string in the middle.
  for (char c : text) PutByte(static_cast<std::uint8_t>(c));
  CheckBreak();
}

void WriteCharAtCursor(std::uint8_t ch) {
  PutByte(ch);
  CheckBreak();
}

void WriteGlyphsAtCursor(std::string_view text) {
  for (char c : text) PutGlyph(static_cast<std::uint8_t>(c));
  CheckBreak();
}

void WriteGlyphAtCursor(std::uint8_t ch) {
  PutGlyph(ch);
  CheckBreak();
}

void WriteNumberAtCursor(long number) { WriteAtCursor(std::to_string(number)); }

void WriteLineEnd() { WriteAtCursor("\r\n"); }

// A key without a character takes two calls: the first returns 0, the second its scan code. A
// caller that gets 0 must read again, or the scan code turns up as the next key.
std::uint8_t ReadKeyByte() {
  TextScreen& s = textScreen;
  if (s.pendingScanCode != 0) {
    const std::uint8_t scan = s.pendingScanCode;
    s.pendingScanCode = 0;
    return scan;
  }
  Console& console = CurrentConsole();
  if (console.BreakRequested()) s.breakPending = true;
  if (s.breakPending) HandleBreak();
  // The cells are shown before the wait, so the user sees everything written so far when asked for
  // a key.
  console.Present(s);
  const KeyRead read = console.ReadKey();
  switch (read.kind) {
    case KeyRead::Kind::Break:
      HandleBreak();
    case KeyRead::Kind::Closed:
      EndProgram(read.exitCode, EndKind::InputEnded);
    case KeyRead::Kind::Key:
      break;
  }
  if (read.key.ch != 0) return read.key.ch;
  if (read.key.scan == 0) return 3;  // the Ctrl-Break key's own code
  s.pendingScanCode = read.key.scan;
  return 0;
}

// The second half of a two-part key counts as waiting, even if the console has nothing more.
bool KeyWaiting() { return textScreen.pendingScanCode != 0 || CurrentConsole().KeyAvailable(); }

void ToneOn(unsigned frequency) {
  if (frequency <= 18) return;
  CurrentConsole().ToneOn(frequency);
}

void ToneOff() { CurrentConsole().ToneOff(); }

void Pause(unsigned milliseconds) {
  if (milliseconds == 0) return;
  Console& console = CurrentConsole();
  // A long pause shows what is on the screen; a beep's pause does not
  // need a frame of its own.
  if (milliseconds >= 100) console.Present(textScreen);
  console.Sleep(milliseconds);
}

std::uint8_t GetVideoMode() { return textScreen.videoMode; }

// Copies characters and attributes only; the window, cursor and current attribute are not part of
// the image. RestoreScreenImage walks the cells in the same order, so the two loops must change
// together.
void SaveScreenImage(ScreenImage& image) {
  std::size_t i = 0;
  for (const auto& row : textScreen.cells)
    for (const Cell& cell : row) {
      image[i++] = cell.ch;
      image[i++] = cell.attr;
    }
}

void RestoreScreenImage(const ScreenImage& image) {
  std::size_t i = 0;
  for (auto& row : textScreen.cells)
    for (Cell& cell : row) {
      cell.ch = image[i++];
      cell.attr = image[i++];
    }
}

// The shape goes to the console at once, unlike the cells, which wait for the next Present.
void SetCursorShape(CursorShape shape) {
  textScreen.cursorShape = shape;
  CurrentConsole().SetCursorShape(shape);
}

CursorShape GetCursorShape() { return textScreen.cursorShape; }

void HideCursor() { SetCursorShape(kHiddenCursor); }

void ShowCursor() { SetCursorShape(GetVideoMode() == 7 ? kEditCursorMono : kEditCursorColour); }

void RestoreCursor() { SetCursorShape(textScreen.savedCursorShape); }

void EndProgram(int exitCode, EndKind kind, std::string_view message) {
  // This has to come before Terminate, which does not return.
  RestoreCursor();
  CurrentConsole().Terminate(exitCode, kind, message, textScreen);
  std::abort();  // a console's Terminate never returns
}

void FatalError(int errorNumber, std::string_view message) {
  EndProgram(errorNumber, EndKind::Fatal, message);
}
