/*
 * Runs EditField against scripted keys and compares what it returns, the text it leaves, and the
 * cells and cursor of the last frame. A run has its own screen and keys, and the edit happens in
 * the function handed to RunScreenHeadless. The checks come after that call and read the frame
 * through run.Last().
 */
#include "textscreen/field_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/counted_text.h"
#include "textscreen/drawing.h"
#include "support/headless_screen.h"

namespace {

struct FieldCase {
  const char* name;
  std::string start;
  int capacity;
  bool upperCase;
  std::string keys;
  // What EditField returns: true when Esc ended the edit. The typed text is kept in that case too.
  bool cancelled;
  std::string text;   // the text afterwards
  // Where it ends in 'x', the last cell lies just past the field and shows that the fill stops
  // there.
  std::string cells;  // screen row 5 from column 10, as long as given
  int cursorCol;      // screen column of the cursor afterwards
};

TEST(FieldEditorTest, EditsInPlaceWithItsCharacterSetAndCapacity) {
  // In the over-long case z is refused at 10 characters, two Backspaces bring the text to 8, and z
  // is refused again because 8 is the capacity. The erased cells get the fill although they lie
  // beyond it. Extended keys arrive as 0 and a scan code, and that of Left is 75, the letter K, so
  // an editor that took the second byte for a character would type it.
  const std::vector<FieldCase> cases = {
      {"a full field shows no fill and refuses letters", "FILENAME", 8, true, "AB<Enter>", false, "FILENAME",
       "FILENAMEx", 18},
      {"letters are taken again after Backspace", "FILENAME", 8, true, "AB<BS>q<Enter>", false, "FILENAMQ", "FILENAMQx",
       18},
      {"a text longer than the capacity shows whole", "ABCDEFGHIJ", 8, false, "z<BS><BS>z<Enter>", false, "ABCDEFGH",
       "ABCDEFGH\xFA\xFAx", 18},
      {"upper-casing converts letters only", "", 8, true, "a-b_<Enter>", false, "A-B_", "A-B_\xFA\xFA\xFA\xFAx", 14},
      {"extended keys change nothing", "ab", 5, false, "<Left><F1><Home>c<Enter>", false, "abc", "abc\xFA\xFAx", 13},
      {"Esc after typing returns the typed text", "", 5, false, "ab<Esc>", true, "ab", "ab\xFA\xFA\xFA", 12},
      {"Enter on an untouched field", "xyz", 5, false, "<Enter>", false, "xyz", "xyz\xFA\xFA", 13},
      {"Backspace on an empty field does nothing", "", 3, false, "<BS><BS><Enter>", false, "", "\xFA\xFA\xFAx", 10},
      {"characters outside the set are refused", "", 4, false, "1.9a<Enter>", false, "19", "19\xFA\xFAx", 12},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessScreen run;
    for (int col = 1; col <= 80; ++col) run.screen.At(col, 5) = Cell{'x', 7};
    // Holds more than any capacity in the table, so the limit under test is the one passed to
    // EditField.
    CountedText<20> text{c.start};
    bool cancelled = false;
    // The case's name selects the set: a name with "outside" in it runs with digits only, so other
    // cases must not use that word.
    const CharSet allowed = std::string(c.name).find("outside") != std::string::npos ? DigitChars : PrintableChars;
    RunScreenHeadless(run, c.keys, [&] {
      SetWindow(run.screen, 1, 1, 80, 25);
      run.screen.currentAttr = 0x4F;
      GotoCell(run.screen, 10, 5);
      // 250 is the fill character, \xFA in the expected cells.
      cancelled = EditField(run.screen, text, allowed, c.capacity, c.upperCase, false, 250);
    });
    // Stops the test when the keys ran out before the field was left, as the results would be
    // those of an unfinished edit.
    ASSERT_TRUE(run.exhausted.empty()) << run.exhausted;
    EXPECT_EQ(cancelled, c.cancelled);
    EXPECT_EQ(text.Str(), c.text);
    EXPECT_EQ(RowText(run.Last(), 5, 10, 9 + static_cast<int>(c.cells.size())), c.cells);
    EXPECT_EQ(run.Last().cursorCol, c.cursorCol);
    EXPECT_EQ(AttrAt(run.Last(), 10, 5), 0x4F);
  }
}

TEST(FieldEditorTest, MaskedShowsTypedCharactersAsBlocks) {
  HeadlessScreen run;
  CountedText<10> text{"ok"};
  RunScreenHeadless(run, "pw<Enter>", [&] {
    GotoCell(run.screen, 1, 1);
    EditField(run.screen, text, PrintableChars, 6, false, true, ' ');
  });
  // Masking affects the display alone: the text holds the real letters, and the "ok" that was
  // there before stays readable.
  EXPECT_EQ(text.Str(), "okpw");
  EXPECT_EQ(RowText(run.Last(), 1, 1, 4), "ok\xFE\xFE");
}

TEST(FieldEditorTest, CharacterSetsHoldExactlyTheirMembers) {
  struct Case {
    const char* name;
    CharSet set;
    std::string members;
  };
  std::string printable;
  for (int v = 32; v <= 126; ++v) printable += static_cast<char>(v);
  // Members are listed in byte order, as the loop below collects them: '_' and the backslash come
  // between the capitals and the small letters.
  const std::vector<Case> cases = {
      {"FileNameChars", FileNameChars, "-ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz"},
      {"PrintableChars", PrintableChars, printable},
      {"YesNoChars", YesNoChars, "NYny"},
      {"DigitChars", DigitChars, "0123456789"},
      {"PathChars", PathChars, "0123456789:ABCDEFGHIJKLMNOPQRSTUVWXYZ\\abcdefghijklmnopqrstuvwxyz"},
  };
  for (const Case& c : cases) {
    std::string members;
    // Going through all 256 values also finds members that should not be there. The counter is an
    // int because an 8-bit one would never reach 256.
    for (int v = 0; v < 256; ++v)
      if (c.set.Contains(static_cast<std::uint8_t>(v))) members += static_cast<char>(v);
    EXPECT_EQ(members, c.members) << c.name;
  }
}

}  // namespace
