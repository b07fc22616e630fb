#include "textscreen/top_row_menu.h"

void DrawTopRow(DosScreen& s, const Palette& palette, const TopRowMenu& menu, int selected) {
  for (const TopRowItem& item : menu.items)
    DrawMenuItem(s, item.column, 1, item.text, palette.hotkeyFore,
                 item.wholeInHotColour ? palette.hotkeyFore : palette.itemFore, 0);
  const TopRowItem& chosen = menu.items[static_cast<std::size_t>(selected - 1)];
  DrawMenuItem(s, chosen.column, 1, chosen.text, palette.selectFore, palette.selectFore, palette.selectBack);
}

namespace {

// A character key: Tab, Enter, Esc or a hot key.
int CharacterKey(DosScreen& s, const TopRowMenu& menu, int& selected, std::uint8_t k) {
  switch (k) {
    case Key::Tab:
      ++selected;
      return 0;
    case Key::Enter:
      return selected;
    case Key::Esc:
      if (!menu.escapeSelectsFirst || selected == menu.escapeItem) return menu.escapeItem;
      selected = menu.escapeItem;
      return 0;
  }
  const std::uint8_t letter = UpperCaseKey(k);
  for (std::size_t i = 0; i < menu.items.size(); ++i) {
    if (menu.items[i].hotKey != 0 && menu.items[i].hotKey == letter) {
      selected = static_cast<int>(i) + 1;
      return 0;
    }
  }
  Beep(s);
  return 0;
}

// The scan code of an extended key: the arrows, Shift+Tab, Home and End.
void ExtendedKey(DosScreen& s, const TopRowMenu& menu, int& selected, std::uint8_t scan) {
  switch (scan) {
    case Key::Left:
    case Key::ShiftTab:
      --selected;
      break;
    case Key::Right:
      ++selected;
      break;
    case Key::Home:
      selected = 1;
      break;
    case Key::End:
      selected = static_cast<int>(menu.items.size());
      break;
    default:
      Beep(s);
  }
}

}  // namespace

int ReadTopRowKey(DosScreen& s, const TopRowMenu& menu, int& selected) {
  const std::uint8_t k = ReadKeyByte(s);
  if (k != 0) return CharacterKey(s, menu, selected, k);
  ExtendedKey(s, menu, selected, ReadKeyByte(s));
  return 0;
}

void TopRowHelp(DosScreen& s, const Palette& palette, const TopRowHelpText& help) {
  const int count = static_cast<int>(help.items.size());
  const int bottom = 12 + count;
  const std::uint8_t frameAttr = static_cast<std::uint8_t>(help.back * 16 + 15);
  SetWindow(s, 3, 4, 78, bottom);
  FrameWindow(s, "", BoxDoubleHoriz, frameAttr, frameAttr);
  SetForeground(s, kWindowFore);
  SetBackground(s, help.back);
  ClearWindow(s);
  SetForeground(s, palette.itemFore);
  CenterLine(s, 1, help.title);
  SetForeground(s, palette.hotkeyFore);
  CenterLine(s, 2, "* Help Screen *");
  CenterLine(s, 7 + count, "[ESC]");
  SetForeground(s, kWindowFore);
  CenterLine(s, 4, "Use Arrows (    ) to select menu option, and press      .");
  SetForeground(s, palette.monochrome ? 7 : 13);
  GotoCell(s, 22, 4);
  WriteAtCursor(s, "\x18\x19\x1A\x1B");
  WriteXY(s, 61, 4, "Enter");
  // Item texts may hold a loaded output name, so they are written as glyphs.
  SetForeground(s, palette.monochrome ? 9 : 13);
  for (int i = 0; i < count; ++i)
    WriteGlyphsXY(s, help.nameColumn, 6 + i, help.items[static_cast<std::size_t>(i)].text);
  SetForeground(s, kWindowFore);
  for (int i = 0; i < count; ++i) WriteXY(s, help.nameColumn + 9, 6 + i, "\xFA");
  SetForeground(s, palette.valueFore);
  for (int i = 0; i < count; ++i) WriteXY(s, help.nameColumn + 11, 6 + i, help.texts[static_cast<std::size_t>(i)]);
  GotoCell(s, 37, 7 + count);
  BeepUntilEsc(s);
  SetForeground(s, kPlainFore);
  SetBackground(s, 0);
  CloseWindow(s, 3, 4, 78, bottom);
}
