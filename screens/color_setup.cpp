#include "screens/color_setup.h"

#include <string>

#include "questionnaire/questionnaire.h"
#include "textscreen/drawing.h"
#include "textscreen/menu_keys.h"
#include "textscreen/text_screen.h"

const std::array<std::string_view, 16> colorNames = {"             ", "blue         ", "green        ",
                                                     "cyan         ", "red          ", "magenta      ",
                                                     "brown        ", "light gray   ", "dark grey    ",
                                                     "light blue   ", "light green  ", "light cyan   ",
                                                     "light red    ", "light magenta", "yellow       ",
                                                     "white        "};

namespace {

struct ColorItem {
  std::string_view label;  // 26 characters
  int row;
  std::uint8_t Questionnaire::*colour;
};

constexpr std::array<ColorItem, 3> kItems = {{
    {"Color for question text  :", 2, &Questionnaire::questionColor},
    {"Color for answer markoff :", 4, &Questionnaire::markoffColor},
    {"Color for markoff border :", 6, &Questionnaire::borderColor},
}};

constexpr int kNameColumn = 29;

// A colour outside 1-15 comes only from a definition file made elsewhere. It
// shows as its number, in white: black on black, or a blinking attribute,
// would hide it or show something the board never does.
void DrawColour(Run& run, std::uint8_t colour, int row) {
  DosScreen& s = run.screen;
  if (colour >= 1 && colour <= 15) {
    SetForeground(s, colour);
    WriteXY(s, kNameColumn, row, colorNames[colour]);
    return;
  }
  std::string name = std::to_string(colour);
  name.resize(13, ' ');
  SetForeground(s, kWindowFore);
  WriteXY(s, kNameColumn, row, name);
}

void StepColour(Run& run, int item) {
  std::uint8_t& colour = run.questionnaire.*kItems[item - 1].colour;
  // Worked out in int, so 255 (from a loaded file) steps to 1, not to 0.
  const int next = colour + 1;
  colour = static_cast<std::uint8_t>(next > 15 ? 1 : next);
  for (const ColorItem& c : kItems)
    if (run.questionnaire.*c.colour > 15) run.questionnaire.*c.colour = 1;
}

}  // namespace

void ColorSetup(Run& run) {
  DosScreen& s = run.screen;
  if (run.colorItem < 1 || run.colorItem > 3) run.colorItem = 1;
  OpenTitledWindow(s, run.palette, 19, 7, 62, 15, " Questionnaire Color Setup ", 0);
  for (const ColorItem& item : kItems) DrawMenuItem(s, 2, item.row, item.label, 15, 15, 0);

  auto draw = [&run, &s] {
    SetBackground(s, 0);
    for (const ColorItem& item : kItems) DrawColour(run, run.questionnaire.*item.colour, item.row);
    const ColorItem& selected = kItems[run.colorItem - 1];
    DrawMenuItem(s, 2, selected.row, selected.label, run.palette.selectFore, run.palette.selectFore,
                 run.palette.selectBack);
  };
  // The highlight comes off before the key acts; after Enter it stays.
  auto keyRead = [&run, &s](std::uint8_t k) {
    const ColorItem& selected = kItems[run.colorItem - 1];
    if (k != Key::Enter) DrawMenuItem(s, 2, selected.row, selected.label, 15, 15, 0);
  };
  RunWindowMenu(s, run.colorItem, 3, true, draw, keyRead, [&run] { StepColour(run, run.colorItem); });

  CloseWindow(s, 19, 7, 62, 15);
}
