#include "screens/extended_options.h"

#include <charconv>
#include <string>
#include <string_view>
#include <system_error>

#include "screens/quoted_text_chars.h"
#include "questionnaire/questionnaire.h"
#include "textscreen/drawing.h"
#include "textscreen/field_editor.h"
#include "textscreen/menu_keys.h"
#include "textscreen/text_screen.h"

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

void EditHeader(Run& run, int n) {
  DosScreen& s = run.screen;
  CountedText<61>& header = run.questionnaire.headers[n - 1];
  CountedText<61> working = header;
  StartFieldEdit(s, run.palette, 13, n + 1);
  // Enter stores even an empty text: that is how a header is removed.
  if (!EditField(s, working, QuotedTextChars, kHeaderCapacity, false, false, 250)) header = working;
}

void EditCentre(Run& run) {
  DosScreen& s = run.screen;
  CountedText<1> working = run.questionnaire.centerHeaders;
  StartFieldEdit(s, run.palette, 17, 5);
  if (!EditField(s, working, YesNoChars, 1, true, false, 250)) run.questionnaire.centerHeaders = working;
}

void EditSecurity(Run& run) {
  DosScreen& s = run.screen;
  CountedText<5> working{std::to_string(run.questionnaire.security)};
  StartFieldEdit(s, run.palette, 13, 7);
  if (EditField(s, working, DigitChars, 5, false, false, 250)) return;
  // At most five digits, so the number can't overflow; an empty text is 0.
  // A negative level (only a loaded file brings one) starts the field with a
  // minus sign; left in place it reads as below 0 and changes nothing.
  const std::string_view digits = working.View();
  unsigned long number = 0;
  if (!digits.empty()) {
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size()) return;
  }
  if (number <= static_cast<unsigned long>(kHighestSecurity))
    run.questionnaire.security = static_cast<std::int16_t>(number);
}

void DrawOptions(Run& run) {
  DosScreen& s = run.screen;
  HideCursor(s);
  for (const OptionsItem& item : kItems)
    DrawMenuItem(s, 2, item.row, item.label, run.palette.itemFore, run.palette.itemFore, run.palette.windowBack);

  SetForeground(s, run.palette.valueFore);
  // A loaded header may hold up to 61 characters; only what fits in the row
  // is shown, so a long one can't wrap over the next row's label.
  for (int h = 0; h < 3; ++h) WriteGlyphsXY(s, 13, h + 2, run.questionnaire.headers[h].View().substr(0, kShownHeader));
  WriteGlyphsXY(s, 17, 5, run.questionnaire.centerHeaders.View());
  GotoCell(s, 13, 7);
  WriteNumberAtCursor(s, run.questionnaire.security);

  SetForeground(s, run.palette.hotkeyFore);
  for (int g = 1; g <= 4; ++g)
    for (int n = 1; n <= 8; ++n) WriteXY(s, 11 + n, 8 + g, FlagMark(run.questionnaire.flagActions[g - 1][n - 1]));

  const OptionsItem& selected = kItems[run.optionsItem - 1];
  DrawMenuItem(s, 2, selected.row, selected.label, run.palette.selectFore, run.palette.selectFore,
               run.palette.selectBack);
}

void DoItem(Run& run, int item) {
  if (item <= 3) {
    EditHeader(run, item);
  } else if (item == 4) {
    EditCentre(run);
  } else if (item == 5) {
    EditSecurity(run);
  } else {
    FlagEditor(run, static_cast<std::uint8_t>(item - 5));
  }
}

}  // namespace

void FlagEditor(Run& run, std::uint8_t group) {
  DosScreen& s = run.screen;
  if (group < 1 || group > 4) return;
  std::array<std::uint8_t, 8>& flags = run.questionnaire.flagActions[group - 1];
  int selected = 1;
  SetWindow(s, 37, 14, 58, 18);
  SetForeground(s, kWindowFore);
  SetBackground(s, run.palette.windowBack);
  ClearWindow(s);
  for (;;) {
    HideCursor(s);
    for (const FlagPlace& p : kFlagPlaces)
      DrawMenuItem(s, p.labelColumn, p.row, p.label, run.palette.hotkeyFore, run.palette.hotkeyFore,
                   run.palette.windowBack);
    SetForeground(s, run.palette.valueFore);
    for (int n = 1; n <= 8; ++n) {
      const FlagPlace& p = kFlagPlaces[n - 1];
      WriteXY(s, p.nameColumn, p.row, FlagName(flags[n - 1]));
    }
    const FlagPlace& sel = kFlagPlaces[selected - 1];
    DrawMenuItem(s, sel.labelColumn, sel.row, sel.label, run.palette.selectFore, run.palette.selectFore,
                 run.palette.selectBack);

    const std::uint8_t k = ReadKeyByte(s);
    if (k == Key::Esc) return;
    if (k == Key::Enter) {
      std::uint8_t& state = flags[selected - 1];
      if (state <= 2) state = static_cast<std::uint8_t>((state + 1) % 3);
    } else if (k == 0) {
      selected += ReadArrowStep(s);
    } else {
      Beep(s);
    }
    WrapSelection(selected, 8);
  }
}

void ExtendedOptions(Run& run) {
  DosScreen& s = run.screen;
  if (run.optionsItem < 1 || run.optionsItem > 9) run.optionsItem = 1;
  OpenTitledWindow(s, run.palette, 13, 5, 68, 19, " Extended Questionnaire Options ", run.palette.windowBack);

  for (;;) {
    DrawOptions(run);
    const std::uint8_t k = ReadKeyByte(s);
    if (k == Key::Esc) break;
    if (k == Key::Enter) {
      DoItem(run, run.optionsItem);
      // Whatever the action did, Esc inside a field included, the inside is
      // cleared and the next pass draws it anew.
      SetWindow(s, 14, 6, 67, 18);
      SetBackground(s, run.palette.windowBack);
      ClearWindow(s);
    } else if (k == 0) {
      switch (ReadKeyByte(s)) {
        case Key::Up:
          --run.optionsItem;
          break;
        case Key::Down:
          ++run.optionsItem;
          break;
        case Key::Home:
          run.optionsItem = 1;
          break;
        case Key::End:
          run.optionsItem = 9;
          break;
        default:
          Beep(s);
          break;
      }
    } else {
      Beep(s);
    }
    WrapSelection(run.optionsItem, 9);
  }

  CloseWindow(s, 13, 5, 68, 19);
}
