/*
 * Runs a two-line window for changing the name the output is saved under or loading a definition
 * by name. Each pass redraws both lines from questionnaire.outputName and filenameItem, then acts
 * on one key: Enter opens a field on the selected line, arrows move the selection and Esc closes
 * the window. Each edit fills a text of its own first, so a cancelled or empty field changes
 * nothing.
 */
#include "editor/filename_screen.h"

#include <array>
#include <string_view>

#include "editor/definition_load.h"
#include "questionnaire/questionnaire.h"
#include "screen/menu_keys.h"
#include "screen/drawing.h"
#include "screen/field_editor.h"
#include "screen/text_screen.h"

std::uint8_t filenameItem = 1;

namespace {

struct FilenameItem {
  std::string_view label;  // 24 characters
  int row;
};

constexpr std::array<FilenameItem, 2> kItems = {{
    {"Filename to save output:", 2},
    {"Load .SVY file as input:", 4},
}};

// The 24-character labels start in column 2 and end in column 25, so one blank column is left
// before the name.
constexpr int kNameColumn = 27;
constexpr int kNameCapacity = 8;

void StartNameEdit(int column, int row) {
  SetForeground(palette.fieldFore);
  SetBackground(palette.fieldBack);
  GotoCell(column, row);
  ShowCursor();
}

}  // namespace

void EditOutputName(int column, int row) {
  CountedText<13> working = questionnaire.outputName;
  StartNameEdit(column, row);
  const bool cancelled = EditField(working, FileNameChars, kNameCapacity, true, false, 250);
  if (!cancelled && !working.Empty()) questionnaire.outputName = working;
}

void LoadByName() {
  CountedText<kNameCapacity> working;
  StartNameEdit(kNameColumn, 4);
  const bool cancelled = EditField(working, FileNameChars, kNameCapacity, true, false, 250);
  if (!cancelled && !working.Empty()) LoadDefinition(working.View());
}

void FilenameScreen() {
  if (filenameItem < 1 || filenameItem > 2) filenameItem = 1;
  OpenTitledWindow(20, 8, 60, 14, " Questionnaire Filenames ", 0);

  for (;;) {
    HideCursor();
    for (const FilenameItem& item : kItems) DrawMenuItem(2, item.row, item.label, 15, 15, 0);
    SetForeground(palette.valueFore);
    SetBackground(0);
    WriteXY(kNameColumn, 2, questionnaire.outputName.View());
    // Column 35 is 27 plus the 8 columns a name can take, so the extension stays put however short
    // the name is.
    WriteXY(35, 2, ".Q-A");
    const FilenameItem& selected = kItems[filenameItem - 1];
    DrawMenuItem(2, selected.row, selected.label, palette.selectFore, palette.selectFore, palette.selectBack);

    const std::uint8_t k = ReadKeyByte();
    if (k == Key::Esc) break;
    if (k == Key::Enter) {
      if (filenameItem == 1)
        EditOutputName(kNameColumn, 2);
      else
        LoadByName();
      // Both fields are blanked in the window's background, as the next pass rewrites the output
      // name but not the name typed for loading.
      SetBackground(0);
      GotoCell(kNameColumn, 2);
      ClearToLineEnd();
      GotoCell(kNameColumn, 4);
      ClearToLineEnd();
    } else if (k == 0) {
      filenameItem = static_cast<std::uint8_t>(filenameItem + ReadArrowStep());
    } else {
      Beep();
    }
    WrapSelection(filenameItem, 2);
  }

  CloseWindow(20, 8, 60, 14);
}
