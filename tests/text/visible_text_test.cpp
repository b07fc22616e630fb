// Outside texts printed in messages: control bytes as escapes, never raw.

#include "text/visible_text.h"

#include <gtest/gtest.h>

namespace {

TEST(VisibleControlsTest, ControlBytesBecomeEscapesAndTextStays) {
  struct Case {
    std::string_view in;
    bool keepLineEnds;
    const char* out;
  };
  const Case cases[] = {
      {"xterm-256color", false, "xterm-256color"},
      {"\x1b]0;PWNED\x07", false, "\\x1b]0;PWNED\\x07"},
      {std::string_view("a\0b", 3), false, "a\\x00b"},
      {"tab\there\x7f", false, "tab\\x09here\\x7f"},
      {"C:\\RA\\", false, "C:\\RA\\"},        // a backslash is not a control byte
      {"caf\xc3\xa9", false, "caf\xc3\xa9"},  // valid UTF-8 stays
      {"\xc2\x9b"
       "2J",
       false, "\\xc2\\x9b2J"},  // the UTF-8 form of the 8-bit CSI
      {"\x9b"
       "2J",
       false, "\\x9b2J"},                 // the 8-bit CSI itself
      {"\xe2\x82", false, "\\xe2\\x82"},  // a cut UTF-8 character
      {"\xc0\xaf", false, "\\xc0\\xaf"},  // an overlong form
      {"one\ntwo\n", true, "one\ntwo\n"},
      {"one\ntwo\r\n", true, "one\ntwo\\x0d\n"},
      {"one\ntwo", false, "one\\x0atwo"},
  };
  for (const Case& c : cases) EXPECT_EQ(VisibleControls(c.in, c.keepLineEnds), c.out) << c.out;
}

}  // namespace
