#pragma once
// The text screen: an 80 x 25 grid of code page 437 cells with a window, a
// cursor and a current attribute, and the console operations every screen
// uses. Nothing here knows about terminals; the cells are shown and the keys
// read through the Console that start-up installs (screen/console.h).
//
// Positions are 1-based. Operations take positions relative to the current
// window unless they say otherwise.

#include <array>
#include <cstdint>
#include <string_view>

constexpr int kScreenCols = 80;
constexpr int kScreenRows = 25;

struct Cell {
  std::uint8_t ch = 32;
  std::uint8_t attr = 7;
  bool operator==(const Cell&) const = default;
};

// A cursor shape as the (start, end) scan lines of a character cell.
struct CursorShape {
  std::uint8_t start = 6;
  std::uint8_t end = 7;
  bool operator==(const CursorShape&) const = default;
};
constexpr CursorShape kHiddenCursor{32, 0};
constexpr CursorShape kEditCursorMono{11, 12};
constexpr CursorShape kEditCursorColour{6, 7};

struct TextScreen {
  std::array<std::array<Cell, kScreenCols>, kScreenRows> cells{};
  std::uint8_t windowLeft = 1, windowTop = 1, windowRight = kScreenCols, windowBottom = kScreenRows;
  std::uint8_t cursorCol = 1, cursorRow = 1;  // screen coordinates
  std::uint8_t currentAttr = 7;
  std::uint8_t videoMode = 3;
  bool snowCheck = false;
  std::uint8_t pendingScanCode = 0;
  bool breakPending = false;
  CursorShape cursorShape = kEditCursorColour;
  CursorShape savedCursorShape = kEditCursorColour;

  // Screen coordinates, 1-based; the caller keeps them in range.
  Cell& At(int col, int row) { return cells[row - 1][col - 1]; }
  const Cell& At(int col, int row) const { return cells[row - 1][col - 1]; }
};

extern TextScreen textScreen;

// 4000 bytes: row by row, each cell its character byte then its attribute.
using ScreenImage = std::array<std::uint8_t, kScreenCols * kScreenRows * 2>;

// Brings the text screen to its start-up state from the installed console:
// whole-screen window, blank cells, cursor shape remembered for the exit.
void InitTextScreen();

void SetWindow(int left, int top, int right, int bottom);
void GotoCell(int x, int y);
void ClearWindow();
void ClearToLineEnd();
void SetForeground(int colour);
void SetBackground(int colour);
void WriteAtCursor(std::string_view text);
void WriteCharAtCursor(std::uint8_t ch);
void WriteNumberAtCursor(long number);
// As WriteAtCursor, but every byte is a character: carriage return, line
// feed and backspace are drawn as their glyphs (byte 13 is a note, 10 and 8
// are inverse circle and bullet) instead of moving the cursor. For texts
// that come from outside the program, a loaded name, path or question
// text, so that they stay on their row.
void WriteGlyphsAtCursor(std::string_view text);
void WriteGlyphAtCursor(std::uint8_t ch);
void WriteLineEnd();  // the bytes 13, 10

std::uint8_t ReadKeyByte();
bool KeyWaiting();

void ToneOn(unsigned frequency);
void ToneOff();
void Pause(unsigned milliseconds);
std::uint8_t GetVideoMode();

void SaveScreenImage(ScreenImage& image);
void RestoreScreenImage(const ScreenImage& image);

void SetCursorShape(CursorShape shape);
CursorShape GetCursorShape();
void HideCursor();
void ShowCursor();
void RestoreCursor();

// How the program ended; the console uses it to choose what it prints after
// giving the terminal back.
enum class EndKind {
  Normal,      // the exit screen: its closing lines stay above the prompt
  Break,       // Ctrl-Break: "^C"
  Fatal,       // a fatal error: the message goes to standard error
  InputEnded,  // the terminal went away, or a signal asked us to stop
};

// Ends the program: puts the start-up cursor shape back and hands over to
// the console, which restores the terminal and exits with the code.
[[noreturn]] void EndProgram(int exitCode, EndKind kind = EndKind::Normal,
                             std::string_view message = {});

// A fatal file error: the message names the file and the system's reason,
// and the exit code is the system's error number.
[[noreturn]] void FatalError(int errorNumber, std::string_view message);
