#pragma once
// Text-screen layer (textscreen/): may include text-screen, terminal and core headers.
// What the menus' key loops have in common. Each screen keeps its own key
// map (which key does what); these are the moves they make alike: the wrap of
// a 1-based selection, the arrows of the small framed windows with a beep
// for any other extended key, the help screens' wait for Esc, and the
// hot-key letters taken in either case.

#include <cstdint>

#include "text/ascii_case.h"

#include "textscreen/drawing.h"
#include "textscreen/text_screen.h"
#include "terminal/keys.h"

// True when a menu's table names the menu's items (an enum numbered from
// 1) in order, one row each: the enum that the menu's dispatch switches on
// and the table it draws from are then one list, and a static_assert on
// this turns a row added, dropped or moved on one side only into a
// compile error.
template <typename Rows>
constexpr bool InItemOrder(const Rows& rows) {
  int expected = 1;
  for (const auto& row : rows)
    if (static_cast<int>(row.item) != expected++) return false;
  return true;
}

// The small framed windows move their selection with the arrows: Down or
// Right to the next item, Up or Left to the previous one. Gives +1, -1, or
// 0 for any other scan code (which the window beeps at).
constexpr int ArrowStep(std::uint8_t scan) {
  switch (scan) {
    case Key::Down:
    case Key::Right:
      return 1;
    case Key::Up:
    case Key::Left:
      return -1;
    default:
      return 0;
  }
}

// Reads the scan code of the extended key whose 0 byte was just read and
// gives its ArrowStep; any other scan code sounds the beep and gives 0.
int ReadArrowStep(DosScreen& s);

// A selection that went past either end wraps round: above count it
// becomes 1, below 1 it becomes count.
template <typename Selection>
constexpr void WrapSelection(Selection& selection, int count) {
  if (selection > count)
    selection = 1;
  else if (selection < 1)
    selection = static_cast<Selection>(count);
}

// The key loop of the small framed windows (configuration, filenames,
// colour setup). Each pass hides the cursor, calls draw (labels, values and
// the highlight of item selected), reads a key and hands it to keyRead
// before it acts: Esc ends the loop, Enter (and Space where spaceActs)
// calls act(), an extended key moves the selection with the arrows
// (ReadArrowStep), and any other key beeps. The selection wraps in
// 1..count.
template <typename Selection, typename Draw, typename KeyRead, typename Act>
void RunWindowMenu(DosScreen& s, Selection& selected, int count, bool spaceActs, Draw draw, KeyRead keyRead, Act act) {
  for (;;) {
    HideCursor(s);
    draw();
    const std::uint8_t k = ReadKeyByte(s);
    keyRead(k);
    if (k == Key::Esc) return;
    if (k == Key::Enter || (spaceActs && k == Key::Space)) {
      act();
    } else if (k == 0) {
      selected = static_cast<Selection>(selected + ReadArrowStep(s));
    } else {
      Beep(s);
    }
    WrapSelection(selected, count);
  }
}

// The help screens: every key byte but Esc sounds the beep (an extended key
// beeps twice, for its 0 byte and its scan code); returns on Esc.
void BeepUntilEsc(DosScreen& s);

// Hot keys count in either case: a to z become A to Z, other bytes stay.
constexpr std::uint8_t UpperCaseKey(std::uint8_t k) { return UpperAscii(k); }
