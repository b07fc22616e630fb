// The two ways a cell's byte reaches the terminal: a Unicode glyph in a
// UTF-8 locale, an ASCII or line-drawing look-alike otherwise. Neither may
// ever send a control character, which the terminal would act on.

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <string>

#include "text/cp437.h"
#include "terminal/glyph_fallback.h"

namespace {

bool IsControl(char32_t cp) { return cp < 32 || (cp >= 127 && cp < 160); }

TEST(GlyphTables, EveryByteHasAPrintableUnicodeGlyph) {
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t cp = Cp437ToUnicode(static_cast<std::uint8_t>(byte));
    EXPECT_FALSE(IsControl(cp)) << "byte " << byte;
  }
}

TEST(GlyphTables, EveryGlyphTakesOneCellInAUtf8Locale) {
  const std::string previous = std::setlocale(LC_CTYPE, nullptr);
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  for (int byte = 0; byte < 256; ++byte)
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(Cp437ToUnicode(static_cast<std::uint8_t>(byte)))), 1) << "byte " << byte;
  std::setlocale(LC_CTYPE, previous.c_str());
}

TEST(GlyphTables, FallbackIsPrintableAsciiWithValidLineDrawingLetters) {
  // The letters of the terminal's alternate character set that curses names.
  const std::string acsLetters = "+,-.0`afghijklmnopqrstuvwxyz{|}~";
  for (int byte = 0; byte < 256; ++byte) {
    const FallbackGlyph g = GlyphFallback(static_cast<std::uint8_t>(byte));
    EXPECT_GE(g.ascii, 32) << "byte " << byte;
    EXPECT_LE(g.ascii, 126) << "byte " << byte;
    if (g.acs != 0) {
      EXPECT_NE(acsLetters.find(g.acs), std::string::npos) << "byte " << byte;
    }
  }
}

TEST(GlyphTables, FallbackLooksLikeTheGlyph) {
  struct Case {
    std::uint8_t byte;
    char ascii;
    char acs;
  };
  const Case cases[] = {
      {'A', 'A', 0},   {' ', ' ', 0},   {0, ' ', 0},     {255, ' ', 0},    // text and blanks
      {201, '+', 'l'}, {187, '+', 'k'}, {200, '+', 'm'}, {188, '+', 'j'},  // ╔ ╗ ╚ ╝
      {205, '=', 'q'}, {186, '|', 'x'}, {196, '-', 'q'}, {179, '|', 'x'},  // ═ ║ ─ │
      {213, '+', 'l'}, {184, '+', 'k'}, {212, '+', 'm'}, {190, '+', 'j'},  // ╒ ╕ ╘ ╛
      {176, '#', 'a'}, {250, '.', '~'}, {254, '#', 0},                     // ░ · ■
      {24, '^', '-'},  {25, 'v', '.'},  {26, '>', '+'},  {27, '<', ','},   // ↑ ↓ → ←
      {174, '<', 0},   {175, '>', 0},   {130, 'e', 0},                     // « » é
  };
  for (const Case& c : cases) {
    const FallbackGlyph g = GlyphFallback(c.byte);
    EXPECT_EQ(g.ascii, c.ascii) << "byte " << int(c.byte);
    EXPECT_EQ(g.acs, c.acs) << "byte " << int(c.byte);
  }
}

}  // namespace
