/*
 * Runs a two-item window that renames the output or loads a definition. The draw and act lambdas
 * are handed to RunWindowMenu and share the selection in run.filenameItem. Both actions use an
 * eight-character field and change nothing until it is accepted with text in it.
 */
#include "screens/filename_screen.h"

#include <array>
#include <string_view>

#include "screens/definition_load.h"
#include "questionnaire/questionnaire.h"
#include "textscreen/drawing.h"
#include "textscreen/field_editor.h"
#include "textscreen/menu_keys.h"
#include "textscreen/text_screen.h"

namespace {

struct FilenameItem {
  std::string_view label;  // 24 characters
  int row;
};

constexpr std::array<FilenameItem, 2> kItems = {{
    {"Filename to save output:", 2},
    {"Load .SVY file as input:", 4},
}};

constexpr int kNameColumn = 27;
constexpr int kNameCapacity = 8;

}  // namespace

void EditOutputName(Run& run, int column, int row) {
  DosScreen& s = run.screen;
  // Edits a copy, so the questionnaire keeps its old name through a cancelled or emptied edit.
  CountedText<13> working = run.questionnaire.outputName;
  StartFieldEdit(s, run.palette, column, row);
  const bool cancelled = EditField(s, working, FileNameChars, kNameCapacity, true, false, 250);
  if (!cancelled && !working.Empty()) run.questionnaire.outputName = working;
}

void LoadByName(Run& run) {
  DosScreen& s = run.screen;
  CountedText<kNameCapacity> working;
  StartFieldEdit(s, run.palette, kNameColumn, 4);
  const bool cancelled = EditField(s, working, FileNameChars, kNameCapacity, true, false, 250);
  if (!cancelled && !working.Empty()) LoadDefinition(run, working.View());
}

void FilenameScreen(Run& run) {
  DosScreen& s = run.screen;
  // The selection indexes kItems as filenameItem - 1, so a value outside 1 to 2 is reset before
  // anything is drawn.
  if (run.filenameItem < 1 || run.filenameItem > 2) run.filenameItem = 1;
  OpenTitledWindow(s, run.palette, 20, 8, 60, 14, " Questionnaire Filenames ", 0);

  auto draw = [&run, &s] {
    for (const FilenameItem& item : kItems) DrawMenuItem(s, 2, item.row, item.label, 15, 15, 0);
    SetForeground(s, run.palette.valueFore);
    SetBackground(s, 0);
    WriteGlyphsXY(s, kNameColumn, 2, run.questionnaire.outputName.View());
    // The name starts at column 27 and has eight places, 27 to 34, so the suffix goes at 35.
    WriteXY(s, 35, 2, ".Q-A");
    const FilenameItem& selected = kItems[run.filenameItem - 1];
    DrawMenuItem(s, 2, selected.row, selected.label, run.palette.selectFore, run.palette.selectFore,
                 run.palette.selectBack);
  };
  auto act = [&run, &s] {
    if (run.filenameItem == 1)
      EditOutputName(run, kNameColumn, 2);
    else
      LoadByName(run);
    // Clears both value fields, since draw writes just the characters of the name and would leave
    // the tail of a longer text. The suffix goes too, and draw has to write it again.
    SetBackground(s, 0);
    GotoCell(s, kNameColumn, 2);
    ClearToLineEnd(s);
    GotoCell(s, kNameColumn, 4);
    ClearToLineEnd(s);
  };
  RunWindowMenu(
      s, run.filenameItem, 2, false, draw, [](std::uint8_t) {}, act);

  CloseWindow(s, 20, 8, 60, 14);
}
