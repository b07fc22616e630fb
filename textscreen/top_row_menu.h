#pragma once
// Text-screen layer (textscreen/): may include text-screen, terminal and core headers.
// The menus on row 1 (the main menu and question-entry mode): a table of
// items, each at its column with its hot-key letter, the key loop that moves
// the highlight and chooses an item, and the help screen that lists the
// items with a line on each.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "textscreen/drawing.h"
#include "textscreen/menu_keys.h"
#include "textscreen/text_screen.h"

struct TopRowItem {
  std::string_view text;
  int column;
  std::uint8_t hotKey;            // the capital letter that selects it; 0 for none
  bool wholeInHotColour = false;  // drawn wholly in hotkeyFore, not only its first letter
};

// A row of a top-row menu's table: the item's name in the menu's enum,
// what the menu shows and the help screen's line on it. The table gives the
// menu's items (TopRowItems) and the help lines (TopRowHelpLines) in its
// order, which InItemOrder holds to the enum's.
template <typename Item>
struct TopRowEntry {
  Item item;
  TopRowItem shown;
  std::string_view help;
};

template <typename Item, std::size_t N>
constexpr std::array<TopRowItem, N> TopRowItems(const std::array<TopRowEntry<Item>, N>& table) {
  std::array<TopRowItem, N> items{};
  for (std::size_t i = 0; i < N; ++i) items[i] = table[i].shown;
  return items;
}

template <typename Item, std::size_t N>
constexpr std::array<std::string_view, N> TopRowHelpLines(const std::array<TopRowEntry<Item>, N>& table) {
  std::array<std::string_view, N> lines{};
  for (std::size_t i = 0; i < N; ++i) lines[i] = table[i].help;
  return lines;
}

struct TopRowMenu {
  std::span<const TopRowItem> items;  // item 1 first
  int escapeItem;                     // the item Esc chooses
  // Esc first moves the highlight to escapeItem and chooses it only when it
  // is there already; otherwise Esc chooses it at once.
  bool escapeSelectsFirst;
};

// Draws every item, then the selected one (1-based) in the palette's
// selection colours.
void DrawTopRow(DosScreen& s, const Palette& palette, const TopRowMenu& menu, int selected);

// Reads one key for the menu. Tab and the arrows move the selection (Home
// and End to the ends), a hot key selects its item, and any other key
// beeps; the selection may then lie one past either end, for WrapSelection.
// Enter chooses the selected item, Esc the escape item. Returns the item
// chosen, or 0.
int ReadTopRowKey(DosScreen& s, const TopRowMenu& menu, int& selected);

// Runs the menu until choose(item) returns true. Each pass hides the
// cursor, calls beforeDraw (the row's other cells, and what the items'
// texts depend on), draws the row and reads a key; the selection wraps.
template <typename Selection, typename BeforeDraw, typename Choose>
void RunTopRowMenu(DosScreen& s, const Palette& palette, const TopRowMenu& menu, Selection& selected,
                   BeforeDraw beforeDraw, Choose choose) {
  const int count = static_cast<int>(menu.items.size());
  for (bool leave = false; !leave;) {
    HideCursor(s);
    beforeDraw();
    DrawTopRow(s, palette, menu, selected);
    int position = selected;
    const int chosen = ReadTopRowKey(s, menu, position);
    WrapSelection(position, count);
    selected = static_cast<Selection>(position);
    if (chosen != 0) leave = choose(chosen);
  }
}

// What a top-row menu's help screen shows: its title, and for each item
// its text (as the menu shows it) and a line on what it does.
struct TopRowHelpText {
  std::string_view title;
  std::span<const TopRowItem> items;
  std::span<const std::string_view> texts;  // one for each item
  int nameColumn;                           // the names start here; the dots and the texts follow
  std::uint8_t back;                        // the window's background colour
};

// The help screen: a framed window from row 4 as tall as the list needs,
// until Esc (every other key beeps); then the desktop pattern again.
void TopRowHelp(DosScreen& s, const Palette& palette, const TopRowHelpText& help);
