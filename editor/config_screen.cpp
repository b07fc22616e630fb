#include "editor/config_screen.h"

#include <array>
#include <string>

#include "config/config_file.h"
#include "editor/dos_shell.h"
#include "config/settings.h"
#include "screen/menu_keys.h"
#include "screen/drawing.h"
#include "screen/field_editor.h"
#include "screen/text_screen.h"

namespace {

struct ConfigItem {
  std::string_view label;  // 26 characters, so the colons line up
  int row;
};

constexpr std::array<ConfigItem, 7> kConfigItems = {{
    {"Path to store .Q-A files :", 2},
    {"Path to store .SVY files :", 4},
    {"Use answer markoffs      :", 6},
    {"Ask user before saving   :", 8},
    {"Justify output labels    :", 10},
    {"Run in monochrome mode   :", 12},
    {"Temporary Shell to DOS    ", 14},
}};

// Labels start in column 2 and fill 26 columns, to 27; one blank follows, so values start in 29.
constexpr int kValueColumn = 29;
constexpr int kMessageRow = 15;

void DoItem(int item) {
  switch (item) {
    case 1: EditPathField(qaPath, 2); break;
    case 2: EditPathField(svyPath, 4); break;
    case 3: ToggleSwitch(useMarkoffs); break;
    case 4: ToggleSwitch(askBeforeSaving); break;
    case 5: ToggleSwitch(justifyLabels); break;
    case 6: ToggleSwitch(monochrome); break;
    case 7: DosShell(); break;
    default: break;
  }
}

// A failed save leaves the working settings in force for this run; the user
// is told on the last row of the screen and the screen closes on a key.
void ReportSaveFailure(int error) {
  const std::string message = "Cannot save " + std::string(kConfigFileName) + ": " +
                              ConfigErrorReason(error) + " - press a key";
  FillChars(1, kMessageRow, 70, ' ', static_cast<std::uint8_t>(palette.windowBack * 16 + 15));
  FastWrite(2, kMessageRow, message, static_cast<std::uint8_t>(palette.windowBack * 16 + palette.hotkeyFore));
  Beep();
  if (ReadKeyByte() == 0) ReadKeyByte();
}

}  // namespace

void ToggleSwitch(std::uint8_t& value) { value = value == 0 ? 1 : 0; }

std::string_view YesNoText(std::uint8_t value) { return value != 0 ? "Yes" : "No "; }

void EditPathField(CountedText<40>& path, int row) {
  SetForeground(palette.fieldFore);
  SetBackground(palette.fieldBack);
  GotoCell(kValueColumn, row);
  ShowCursor();
  CountedText<40> typed;
  const bool cancelled = EditField(typed, PathChars, 40, true, false, 250);
  if (!cancelled) path = typed;
}

void ConfigScreen(std::uint8_t restoreChar) {
  OpenTitledWindow(5, 5, 76, 21, " Askwrite v2.0 Configuration ", palette.windowBack);

  int item = 1;
  bool leave = false;
  bool changed = false;
  while (!leave) {
    HideCursor();
    for (const ConfigItem& entry : kConfigItems)
      DrawMenuItem(2, entry.row, entry.label, palette.itemFore, palette.itemFore, palette.windowBack);
    SetForeground(palette.valueFore);
    WriteXY(kValueColumn, 2, qaPath.View());
    WriteXY(kValueColumn, 4, svyPath.View());
    WriteXY(kValueColumn, 6, YesNoText(useMarkoffs));
    WriteXY(kValueColumn, 8, YesNoText(askBeforeSaving));
    WriteXY(kValueColumn, 10, YesNoText(justifyLabels));
    WriteXY(kValueColumn, 12, YesNoText(monochrome));
    const ConfigItem& selected = kConfigItems[static_cast<std::size_t>(item - 1)];
    DrawMenuItem(2, selected.row, selected.label, palette.selectFore, palette.selectFore, palette.selectBack);

    const std::uint8_t key = ReadKeyByte();
    if (key == Key::Enter) {
      changed = true;
      DoItem(item);
      SetBackground(palette.windowBack);
      GotoCell(kValueColumn, 2);
      ClearToLineEnd();
      GotoCell(kValueColumn, 4);
      ClearToLineEnd();
    } else if (key == Key::Esc) {
      leave = true;
    } else if (key == 0) {
      item += ReadArrowStep();
    } else {
      Beep();
    }
    WrapSelection(item, 7);
  }

  if (changed)
    if (const int error = SaveConfig(); error != 0) ReportSaveFailure(error);
  SelectPalette(monochrome != 0);
  CloseWindow(5, 5, 76, 21, restoreChar);
}
