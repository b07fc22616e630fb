#pragma once
// The text screen: an 80 x 25 grid of code page 437 cells with a window, a
// cursor and a current attribute, and the console operations every screen
// uses. Nothing here knows about terminals; the cells are shown and the keys
// read through the Console that start-up installs (terminal/console.h).
//
// Positions are 1-based. Operations take positions relative to the current
// window unless they say otherwise.

#include <array>
#include <cstdint>
#include <string_view>

#include "terminal/screen_cells.h"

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

// Ends the program: puts the start-up cursor shape back and hands over to
// the console, which restores the terminal and exits with the code.
[[noreturn]] void EndProgram(int exitCode, EndKind kind = EndKind::Normal,
                             std::string_view message = {});

// A fatal file error: the message names the file and the system's reason,
// and the exit code is the system's error number.
[[noreturn]] void FatalError(int errorNumber, std::string_view message);
