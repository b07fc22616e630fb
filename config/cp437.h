#pragma once
// Core layer: may include core headers only (config/, questionnaire/).
// Code page 437, the character set of the cells, as Unicode glyphs. All 256
// bytes have a glyph; 1 to 31 and 127 are the display glyphs (smileys,
// arrows, the house) that the PC shows for those bytes in text memory, and
// byte 0 shows as a blank.

#include <cstdint>
#include <string>
#include <string_view>

char32_t Cp437ToUnicode(std::uint8_t byte);
// Appends the UTF-8 encoding of a code point.
void AppendUtf8(std::string& out, char32_t codePoint);
std::string Cp437ToUtf8(std::string_view bytes);
