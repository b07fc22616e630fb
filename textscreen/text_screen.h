#pragma once
// Text-screen layer (textscreen/): may include text-screen, terminal and core headers.
// The text screen: an 80 x 25 grid of code page 437 cells with a window, a
// cursor and a current attribute, and the console operations every screen
// uses. Nothing here knows about terminals; the cells are shown and the keys
// read through the run's Console (terminal/console.h).
//
// Positions are 1-based. Operations take positions relative to the current
// window unless they say otherwise.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "terminal/console.h"
#include "terminal/screen_cells.h"

// The DOS text screen of one run: the cells, window, cursor and attribute
// (TextScreen), and the console that shows them and reads the keys. The
// console must outlive it.
struct DosScreen : TextScreen {
  // The start-up state from the console: whole-screen window, blank cells,
  // the attribute of the cell under the cursor, the cursor shape remembered
  // for the exit.
  explicit DosScreen(Console& console);
  Console& console;
  // Runs once, in EndProgram, before the console ends the run: in ordinary
  // code (never in a signal handler), with the terminal still held. What it
  // returns, when not empty, is printed after the end's own lines. The
  // program sets it to keep an unsaved questionnaire.
  std::function<std::string(EndKind)> beforeEnd;
  // While set, a Ctrl-Break or an ending signal noticed at output is only
  // remembered; EndIfRequested acts on it. For work that must be unwound
  // first (a Save's commit).
  bool endsHeld = false;
};

// 4000 bytes: row by row, each cell its character byte then its attribute.
using ScreenImage = std::array<std::uint8_t, kScreenCols * kScreenRows * 2>;

void SetWindow(DosScreen& s, int left, int top, int right, int bottom);
void GotoCell(DosScreen& s, int x, int y);
void ClearWindow(DosScreen& s);
// The window becomes the whole screen, columns 1-80 and rows 1-25, with the
// cursor at its top-left.
void SetWholeScreen(DosScreen& s);
// The whole screen blank in the current foreground on black: the window is
// the whole screen and the cursor at its top-left.
void ClearWholeScreen(DosScreen& s);
void ClearToLineEnd(DosScreen& s);
void SetForeground(DosScreen& s, int colour);
void SetBackground(DosScreen& s, int colour);
void WriteAtCursor(DosScreen& s, std::string_view text);
void WriteCharAtCursor(DosScreen& s, std::uint8_t ch);
void WriteNumberAtCursor(DosScreen& s, long number);
// As WriteAtCursor, but every byte is a character: carriage return, line
// feed and backspace are drawn as their glyphs (byte 13 is a note, 10 and 8
// are inverse circle and bullet) instead of moving the cursor. For texts
// that come from outside the program, a loaded name, path or question
// text, so that they stay on their row.
void WriteGlyphsAtCursor(DosScreen& s, std::string_view text);
void WriteGlyphAtCursor(DosScreen& s, std::uint8_t ch);
void WriteLineEnd(DosScreen& s);  // the bytes 13, 10

// Shows the cells on the terminal now, without waiting: for output that
// stands only a moment (Save's echo before the exit screen).
void ShowScreen(DosScreen& s);

// True when a Ctrl-Break or an ending signal has come and not been acted
// on. Consumes nothing.
bool EndRequested(DosScreen& s);
// Ends the program as output would on a Ctrl-Break or an ending signal that
// has come; otherwise returns.
void EndIfRequested(DosScreen& s);

std::uint8_t ReadKeyByte(DosScreen& s);
bool KeyWaiting(DosScreen& s);

void ToneOn(DosScreen& s, unsigned frequency);
void Pause(DosScreen& s, unsigned milliseconds);
std::uint8_t GetVideoMode(DosScreen& s);

void SaveScreenImage(const DosScreen& s, ScreenImage& image);
void RestoreScreenImage(DosScreen& s, const ScreenImage& image);

void SetCursorShape(DosScreen& s, CursorShape shape);
void HideCursor(DosScreen& s);
void ShowCursor(DosScreen& s);
void RestoreCursor(DosScreen& s);

// Ends the program: runs beforeEnd, puts the start-up cursor shape back and
// hands over to the console, which restores the terminal and exits with the
// code. message, and then what beforeEnd returns, follow the end's lines.
[[noreturn]] void EndProgram(DosScreen& s, int exitCode, EndKind kind = EndKind::Normal, std::string_view message = {});

// A fatal file error: the message names the file and the system's reason,
// and the exit code is the system's error number.
[[noreturn]] void FatalError(DosScreen& s, int errorNumber, std::string_view message);
