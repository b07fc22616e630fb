#include "textscreen/field_editor.h"

#include "text/ascii_case.h"
#include "terminal/keys.h"
#include "textscreen/text_screen.h"

bool EditFieldBytes(DosScreen& s, std::uint8_t& length, std::uint8_t* chars, int storage, const CharSet& allowed,
                    int capacity, bool upperCase, bool masked, std::uint8_t fillChar) {
  if (capacity > storage) capacity = storage;
  // Show the field: the text, then the fill characters, then back to the
  // cell just after the text. A loaded text may hold control bytes; they
  // are shown as glyphs and keep the field on its row.
  for (int i = 0; i < length; ++i) WriteGlyphAtCursor(s, chars[i]);
  for (int i = length; i < capacity; ++i) WriteCharAtCursor(s, fillChar);
  for (int i = length; i < capacity; ++i) WriteCharAtCursor(s, 8);

  for (;;) {
    const std::uint8_t k = ReadKeyByte(s);
    // An extended key's scan code is dropped, so arrows and function keys
    // have no effect. A key typed ahead is kept: over a remote link several
    // keys often arrive at once, and none of them may be lost.
    if (k == 0) ReadKeyByte(s);
    if (k == Key::Esc) return true;
    if (k >= 32 && k <= 126 && allowed.Contains(k) && length < capacity) {
      std::uint8_t stored = k;
      if (upperCase) stored = UpperAscii(stored);
      chars[length++] = stored;
      WriteCharAtCursor(s, masked ? 254 : stored);
    } else if (k == Key::Backspace && length > 0) {
      chars[--length] = 0;
      WriteCharAtCursor(s, 8);
      WriteCharAtCursor(s, fillChar);
      WriteCharAtCursor(s, 8);
    }
    if (k == Key::Enter) return false;
  }
}
