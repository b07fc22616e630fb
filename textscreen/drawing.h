#pragma once
// Text-screen layer (textscreen/): may include text-screen, terminal and core headers.
// The program's drawing layer on top of the text screen: frames with a
// centred title, direct cell writes, window fills, positioned and centred
// text, menu items, the beep, and the interface colours.

#include <array>
#include <cstdint>
#include <string_view>

#include "textscreen/text_screen.h"

// Eight glyphs: top-left, top, top-right, left, right, bottom-left, bottom,
// bottom-right.
using BoxChars = std::array<std::uint8_t, 8>;

inline constexpr BoxChars BoxDoubleHoriz = {213, 205, 184, 179, 179, 212, 205, 190};
inline constexpr BoxChars BoxSingle = {218, 196, 191, 179, 179, 192, 196, 217};
inline constexpr BoxChars BoxDouble = {201, 205, 187, 186, 186, 200, 205, 188};

// The interface colours. A run starts with the colour scheme; once the
// configuration is read they follow its monochrome switch (PaletteFor).
struct Palette {
  std::uint8_t valueFore = 10;
  std::uint8_t windowBack = 1;
  std::uint8_t fieldFore = 15;
  std::uint8_t fieldBack = 4;
  std::uint8_t selectFore = 1;
  std::uint8_t selectBack = 7;
  std::uint8_t hotkeyFore = 12;
  std::uint8_t itemFore = 11;
  bool monochrome = false;
  bool operator==(const Palette&) const = default;
};

// The colour scheme, or the monochrome one.
Palette PaletteFor(bool monochrome);

// The colours that are the same in both schemes, named for what they show
// (DOS colour numbers; 16 and up blink).
inline constexpr std::uint8_t kPlainFore = 7;    // light grey: text on the bare screen, and what a screen leaves set
inline constexpr std::uint8_t kWindowFore = 15;  // white: window text and frames, the top row, the status line's marks
inline constexpr std::uint8_t kAccentFore = 11;  // light cyan: headings, the copyright notice, the output name's marks
inline constexpr std::uint8_t kErrorFore = 12;   // light red: what failed
inline constexpr std::uint8_t kNoticeFore = 14;  // yellow: what start-up recovered, the status line's copyright
inline constexpr std::uint8_t kEchoFore = 5;     // magenta: the script's lines as Save writes them
inline constexpr std::uint8_t kNameFore = 10;    // light green: the program's name and the status line
inline constexpr std::uint8_t kCreditFore = 13;  // light magenta: what the program is, and its credit
inline constexpr std::uint8_t kAlertFore = 16;   // black, blinking: the load notice on its light grey bar

// The main screen's desktop: the light shade, light grey on black, in the
// rows between the menu's line and the status line, and wherever a window
// that covered it closes.
inline constexpr std::uint8_t kDesktopChar = 176;
inline constexpr std::uint8_t kDesktopAttr = 7;

// Draws the frame on the window's outermost cells with the title over the
// top edge (cut to fit), then narrows the window by one cell on each side.
// The cursor, currentAttr and the inside are not touched. Callers frame
// windows of at least 3 x 3 cells.
void FrameWindow(DosScreen& s, std::string_view title, const BoxChars& box, std::uint8_t titleAttr,
                 std::uint8_t frameAttr);

// Opens a titled window the way the program's framed screens do: the window
// (screen columns and rows), a double-horizontal frame in white with the
// title in the palette's hotkeyFore, both on the background colour, then the inside
// cleared in white on that background. The window is left at the inside.
void OpenTitledWindow(DosScreen& s, const Palette& palette, int left, int top, int right, int bottom,
                      std::string_view title, std::uint8_t back);

// Closes a screen the way the program's screens do: the rectangle it covered
// (screen columns and rows) is filled with fillChar in attribute 7, the
// desktop pattern ░ unless said otherwise, and the window becomes the main
// screen's working area, columns 1-80, rows 1-24.
void CloseWindow(DosScreen& s, int left, int top, int right, int bottom, std::uint8_t fillChar = kDesktopChar);

// Direct cell writes: they neither use nor change currentAttr, never move the
// cursor, and stop at the window's right edge without wrapping or scrolling.
void FastWrite(DosScreen& s, int x, int y, std::string_view text, std::uint8_t attr);
void FillChars(DosScreen& s, int x, int y, int count, std::uint8_t ch, std::uint8_t attr);
void FillWindow(DosScreen& s, std::uint8_t ch, std::uint8_t attr);

// Readies a field for typing: the palette's field colours, the cursor at the
// field's first cell (screen column and row), shown.
void StartFieldEdit(DosScreen& s, const Palette& palette, int column, int row);

// Positioned text: x 1..80 and y 1..25 pass, whatever the window; anything
// else writes "Error: Invalid WriteXY coordinates" instead.
void WriteXY(DosScreen& s, int x, int y, std::string_view text);
// WriteXY for a text from outside the program: control bytes are drawn as
// glyphs (WriteGlyphsAtCursor), so they never move the cursor.
void WriteGlyphsXY(DosScreen& s, int x, int y, std::string_view text);
void ShowError(DosScreen& s, std::string_view message);
void CenterLine(DosScreen& s, int row, std::string_view text);
void Beep(DosScreen& s);
// A menu item: its first character in hotColor, the rest in restColor. The
// question-entry menu's first item is the loaded output name, so the text is
// written as glyphs.
void DrawMenuItem(DosScreen& s, int x, int y, std::string_view text, std::uint8_t hotColor, std::uint8_t restColor,
                  std::uint8_t backColor);
