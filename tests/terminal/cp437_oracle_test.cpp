// The code page 437 table against oracles of its own: iconv's CP437 for the
// printable bytes, and the PC's display glyphs for the control bytes.

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "text/cp437.h"

namespace {

// iconv's CP437 for one byte, as a code point; 0 where it gives none.
char32_t IconvCp437(iconv_t cd, std::uint8_t byte) {
  char in[1] = {static_cast<char>(byte)};
  char32_t out[2] = {0, 0};
  char* inp = in;
  char* outp = reinterpret_cast<char*>(out);
  std::size_t inLeft = 1, outLeft = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<std::size_t>(-1)) return 0;
  return out[0];
}

TEST(Cp437Table, PrintableBytesAreIconvsCp437) {
  iconv_t cd = iconv_open("UTF-32LE", "CP437");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1)) << "no CP437 in iconv";
  for (int byte = 32; byte < 256; ++byte) {
    if (byte == 127) continue;
    EXPECT_EQ(static_cast<std::uint32_t>(Cp437ToUnicode(static_cast<std::uint8_t>(byte))),
              static_cast<std::uint32_t>(IconvCp437(cd, static_cast<std::uint8_t>(byte))))
        << "byte " << byte;
  }
  iconv_close(cd);
}

// iconv maps 0-31 and 127 to the controls; the PC shows glyphs for them.
// Byte 0 is shown blank.
TEST(Cp437Table, ControlBytesAreThePcsDisplayGlyphs) {
  const std::u32string glyphs = U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
  ASSERT_EQ(glyphs.size(), 32u);
  for (int byte = 0; byte < 32; ++byte)
    EXPECT_EQ(static_cast<std::uint32_t>(Cp437ToUnicode(static_cast<std::uint8_t>(byte))),
              static_cast<std::uint32_t>(glyphs[byte]))
        << "byte " << byte;
  EXPECT_EQ(static_cast<std::uint32_t>(Cp437ToUnicode(127)), static_cast<std::uint32_t>(U'⌂'));
}

}  // namespace
