#pragma once
// Terminal layer (terminal/): may include terminal and core headers.
// Look-alikes for the code page 437 glyphs where the locale cannot show
// Unicode (the C locale, or one that is not installed): a printable ASCII
// character for every byte, and for the line, block and arrow glyphs the
// terminal's alternate character set letter when it has one. The terminal
// library itself falls back to ASCII where the terminal lacks that set.

#include <cstdint>

struct FallbackGlyph {
  char ascii;  // always printable ASCII, 32 to 126
  char acs;    // an alternate character set letter (as in ACS_VLINE = 'x'), or 0
};

FallbackGlyph GlyphFallback(std::uint8_t byte);
