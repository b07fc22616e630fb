#include "editor/extended_options.h"

#include <string>

#include "editor/quoted_text_chars.h"
#include "questionnaire/questionnaire.h"
#include "screen/menu_keys.h"
#include "screen/drawing.h"
#include "screen/field_editor.h"
#include "screen/text_screen.h"

std::uint8_t optionsItem = 1;

const std::array<std::string_view, 3> flagMarks = {".", "X", "-"};
const std::array<std::string_view, 3> flagStateNames = {"None", "On  ", "Off "};

namespace {

struct OptionsItem {
  std::string_view label;
  int row;  // row of the window's inside
};

constexpr std::array<OptionsItem, 9> kItems = {{
    {"Header 1 :", 2},
    {"Header 2 :", 3},
    {"Header 3 :", 4},
    {"Center (Y/N)?:", 5},
    {"Security :", 7},
    {"A flags \xAF", 9},
    {"B flags \xAF", 10},
    {"C flags \xAF", 11},
    {"D flags \xAF", 12},
}};

struct FlagPlace {
  std::string_view label;
  int labelColumn;
  int row;
  int nameColumn;
};

constexpr std::array<FlagPlace, 8> kFlagPlaces = {{
    {"1 :", 1, 1, 5},
    {"2 :", 1, 2, 5},
    {"3 :", 1, 3, 5},
    {"4 :", 1, 4, 5},
    {"5 :", 13, 1, 17},
    {"6 :", 13, 2, 17},
    {"7 :", 13, 3, 17},
    {"8 :", 13, 4, 17},
}};

constexpr int kHeaderCapacity = 40;
constexpr std::size_t kShownHeader = 42;  // columns 13 to 54 of the inside
constexpr long kHighestSecurity = 32000;

// A state outside 0-2 can only come from a definition file made elsewhere:
// it shows as "?" and as its number, and is never looked up in the tables.
std::string_view FlagMark(std::uint8_t state) { return state <= 2 ? flagMarks[state] : "?"; }

std::string FlagName(std::uint8_t state) {
  if (state <= 2) return std::string(flagStateNames[state]);
  std::string name = std::to_string(state);
  name.resize(4, ' ');
  return name;
}

void StartFieldEdit(int column, int row) {
  SetForeground(palette.fieldFore);
  SetBackground(palette.fieldBack);
  GotoCell(column, row);
  ShowCursor();
}

void EditHeader(int n) {
  CountedText<61>& header = questionnaire.headers[n - 1];
  CountedText<61> working = header;
  StartFieldEdit(13, n + 1);
  // Enter stores even an empty text: that is how a header is removed.
  if (!EditField(working, QuotedTextChars, kHeaderCapacity, false, false, 250)) header = working;
}

void EditCentre() {
  CountedText<1> working = questionnaire.centerHeaders;
  StartFieldEdit(17, 5);
  if (!EditField(working, YesNoChars, 1, true, false, 250)) questionnaire.centerHeaders = working;
}

void EditSecurity() {
  CountedText<5> working{std::to_string(questionnaire.security)};
  StartFieldEdit(13, 7);
  if (EditField(working, DigitChars, 5, false, false, 250)) return;
  // At most five digits, so the number can't overflow; an empty text is 0.
  // A negative level (only a loaded file brings one) starts the field with a
  // minus sign; left in place it reads as below 0 and changes nothing.
  long number = 0;
  for (std::uint8_t ch : working.View()) {
    if (ch < '0' || ch > '9') return;
    number = number * 10 + (ch - '0');
  }
  if (number <= kHighestSecurity) questionnaire.security = static_cast<std::int16_t>(number);
}

void DrawOptions() {
  HideCursor();
  for (const OptionsItem& item : kItems)
    DrawMenuItem(2, item.row, item.label, palette.itemFore, palette.itemFore, palette.windowBack);

  SetForeground(palette.valueFore);
  // A loaded header may hold up to 61 characters; only what fits in the row
  // is shown, so a long one can't wrap over the next row's label.
  for (int h = 0; h < 3; ++h) WriteXY(13, h + 2, questionnaire.headers[h].View().substr(0, kShownHeader));
  WriteXY(17, 5, questionnaire.centerHeaders.View());
  GotoCell(13, 7);
  WriteNumberAtCursor(questionnaire.security);

  SetForeground(palette.hotkeyFore);
  for (int g = 1; g <= 4; ++g)
    for (int n = 1; n <= 8; ++n) WriteXY(11 + n, 8 + g, FlagMark(questionnaire.flagActions[g - 1][n - 1]));

  const OptionsItem& selected = kItems[optionsItem - 1];
  DrawMenuItem(2, selected.row, selected.label, palette.selectFore, palette.selectFore, palette.selectBack);
}

void DoItem(int item) {
  if (item <= 3) {
    EditHeader(item);
  } else if (item == 4) {
    EditCentre();
  } else if (item == 5) {
    EditSecurity();
  } else {
    FlagEditor(static_cast<std::uint8_t>(item - 5));
  }
}

}  // namespace

void FlagEditor(std::uint8_t group) {
  if (group < 1 || group > 4) return;
  std::array<std::uint8_t, 8>& flags = questionnaire.flagActions[group - 1];
  int selected = 1;
  SetWindow(37, 14, 58, 18);
  SetForeground(15);
  SetBackground(palette.windowBack);
  ClearWindow();
  for (;;) {
    HideCursor();
    for (const FlagPlace& p : kFlagPlaces)
      DrawMenuItem(p.labelColumn, p.row, p.label, palette.hotkeyFore, palette.hotkeyFore, palette.windowBack);
    SetForeground(palette.valueFore);
    for (int n = 1; n <= 8; ++n) {
      const FlagPlace& p = kFlagPlaces[n - 1];
      WriteXY(p.nameColumn, p.row, FlagName(flags[n - 1]));
    }
    const FlagPlace& sel = kFlagPlaces[selected - 1];
    DrawMenuItem(sel.labelColumn, sel.row, sel.label, palette.selectFore, palette.selectFore, palette.selectBack);

    const std::uint8_t k = ReadKeyByte();
    if (k == Key::Esc) return;
    if (k == Key::Enter) {
      std::uint8_t& state = flags[selected - 1];
      if (state <= 2) state = static_cast<std::uint8_t>((state + 1) % 3);
    } else if (k == 0) {
      selected += ReadArrowStep();
    } else {
      Beep();
    }
    WrapSelection(selected, 8);
  }
}

void ExtendedOptions() {
  if (optionsItem < 1 || optionsItem > 9) optionsItem = 1;
  OpenTitledWindow(13, 5, 68, 19, " Extended Questionnaire Options ", palette.windowBack);

  for (;;) {
    DrawOptions();
    const std::uint8_t k = ReadKeyByte();
    if (k == Key::Esc) break;
    if (k == Key::Enter) {
      DoItem(optionsItem);
      // Whatever the action did, Esc inside a field included, the inside is
      // cleared and the next pass draws it anew.
      SetWindow(14, 6, 67, 18);
      SetBackground(palette.windowBack);
      ClearWindow();
    } else if (k == 0) {
      switch (ReadKeyByte()) {
        case Key::Up:
          --optionsItem;
          break;
        case Key::Down:
          ++optionsItem;
          break;
        case Key::Home:
          optionsItem = 1;
          break;
        case Key::End:
          optionsItem = 9;
          break;
        default:
          Beep();
          break;
      }
    } else {
      Beep();
    }
    WrapSelection(optionsItem, 9);
  }

  CloseWindow(13, 5, 68, 19);
}
