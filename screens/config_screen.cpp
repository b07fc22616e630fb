/*
 * Runs the configuration window, where each choice edits the working settings in place and the
 * menu then shows them again. Paths go through a field editor, switches flip between 0 and 1, and
 * one item opens a shell. The file is written once, after the menu ends and only if an item was
 * chosen. The palette is worked out again last, so a change of the monochrome switch does not
 * recolour this window while it is open.
 */
#include "screens/config_screen.h"

#include <array>
#include <string>

#include "config/config_file.h"
#include "screens/dos_shell.h"
#include "config/settings.h"
#include "textscreen/drawing.h"
#include "textscreen/field_editor.h"
#include "textscreen/menu_keys.h"
#include "textscreen/text_screen.h"

namespace {

// The values start at 1 because they double as menu positions: ConfigScreen casts its item number
// to this type and uses item - 1 as the index into kConfigRows.
enum class ConfigItem { QaPath = 1, SvyPath, Markoffs, AskBeforeSaving, JustifyLabels, Monochrome, Shell };

struct ConfigRow {
  ConfigItem item;
  std::string_view label;  // 26 characters, so the colons line up
  int row;
};

constexpr std::array kConfigRows = std::to_array<ConfigRow>({
    {ConfigItem::QaPath, "Path to store .Q-A files :", 2},
    {ConfigItem::SvyPath, "Path to store .SVY files :", 4},
    {ConfigItem::Markoffs, "Use answer markoffs      :", 6},
    {ConfigItem::AskBeforeSaving, "Ask user before saving   :", 8},
    {ConfigItem::JustifyLabels, "Justify output labels    :", 10},
    {ConfigItem::Monochrome, "Run in monochrome mode   :", 12},
    {ConfigItem::Shell, "Temporary Shell to DOS    ", 14},
});
// Stops the build if a row is out of step with the enum, since the highlight would then sit on one
// item while another one acted.
static_assert(InItemOrder(kConfigRows));

constexpr int kValueColumn = 29;
constexpr int kMessageRow = 15;

void DoItem(Run& run, ConfigItem item) {
  switch (item) {
    case ConfigItem::QaPath:
      EditPathField(run, run.settings.qaPath, 2);
      break;
    case ConfigItem::SvyPath:
      EditPathField(run, run.settings.svyPath, 4);
      break;
    case ConfigItem::Markoffs:
      ToggleSwitch(run.settings.useMarkoffs);
      break;
    case ConfigItem::AskBeforeSaving:
      ToggleSwitch(run.settings.askBeforeSaving);
      break;
    case ConfigItem::JustifyLabels:
      ToggleSwitch(run.settings.justifyLabels);
      break;
    case ConfigItem::Monochrome:
      ToggleSwitch(run.settings.monochrome);
      break;
    case ConfigItem::Shell:
      DosShell(run);
      break;
  }
}

// A failed save leaves the working settings in force for this run; the user
// is told on the last row of the screen and the screen closes on a key.
void ReportSaveFailure(Run& run, int error) {
  DosScreen& s = run.screen;
  const std::string message =
      "Cannot save " + std::string(kConfigFileName) + ": " + ConfigErrorReason(error) + " - press a key";
  FillChars(s, 1, kMessageRow, 70, ' ', static_cast<std::uint8_t>(run.palette.windowBack * 16 + 15));
  FastWrite(s, 2, kMessageRow, message,
            static_cast<std::uint8_t>(run.palette.windowBack * 16 + run.palette.hotkeyFore));
  Beep(s);
  // A key such as an arrow arrives as 0 followed by its scan code. The second read takes that
  // code, so it is not left over for the next screen.
  if (ReadKeyByte(s) == 0) ReadKeyByte(s);
}

}  // namespace

// Any non-zero value counts as on, so a 7 turns to 0 first and to 1 the next time.
void ToggleSwitch(std::uint8_t& value) { value = value == 0 ? 1 : 0; }

// The blank after "No" wipes out the last letter of an earlier "Yes".
std::string_view YesNoText(std::uint8_t value) { return value != 0 ? "Yes" : "No "; }

void EditPathField(Run& run, CountedText<40>& path, int row) {
  DosScreen& s = run.screen;
  StartFieldEdit(s, run.palette, kValueColumn, row);
  // Typing goes into a separate text, so a cancelled edit leaves the stored path as it was.
  CountedText<40> typed;
  const bool cancelled = EditField(s, typed, PathChars, 40, true, false, 250);
  if (!cancelled) path = typed;
}

void ConfigScreen(Run& run, std::uint8_t restoreChar) {
  DosScreen& s = run.screen;
  OpenTitledWindow(s, run.palette, 5, 5, 76, 21, " Askwrite v2.0 Configuration ", run.palette.windowBack);

  int item = 1;
  bool changed = false;
  auto draw = [&run, &s, &item] {
    for (const ConfigRow& entry : kConfigRows)
      DrawMenuItem(s, 2, entry.row, entry.label, run.palette.itemFore, run.palette.itemFore, run.palette.windowBack);
    SetForeground(s, run.palette.valueFore);
    WriteGlyphsXY(s, kValueColumn, 2, run.settings.qaPath.View());
    WriteGlyphsXY(s, kValueColumn, 4, run.settings.svyPath.View());
    WriteXY(s, kValueColumn, 6, YesNoText(run.settings.useMarkoffs));
    WriteXY(s, kValueColumn, 8, YesNoText(run.settings.askBeforeSaving));
    WriteXY(s, kValueColumn, 10, YesNoText(run.settings.justifyLabels));
    WriteXY(s, kValueColumn, 12, YesNoText(run.settings.monochrome));
    const ConfigRow& selected = kConfigRows[static_cast<std::size_t>(item - 1)];
    DrawMenuItem(s, 2, selected.row, selected.label, run.palette.selectFore, run.palette.selectFore,
                 run.palette.selectBack);
  };
  auto act = [&run, &s, &item, &changed] {
    // Set for every chosen item, even a cancelled edit or the shell, so each of these also leads
    // to a save on leaving.
    changed = true;
    DoItem(run, static_cast<ConfigItem>(item));
    // Both path values are blanked in the window's background before they are written again;
    // without this the end of a longer old path, or the edit field's colours, could remain behind
    // a shorter one.
    SetBackground(s, run.palette.windowBack);
    GotoCell(s, kValueColumn, 2);
    ClearToLineEnd(s);
    GotoCell(s, kValueColumn, 4);
    ClearToLineEnd(s);
  };
  RunWindowMenu(
      s, item, static_cast<int>(kConfigRows.size()), false, draw, [](std::uint8_t) {}, act);

  if (changed)
    if (const Result<> saved = SaveConfig(run.settings); !saved) ReportSaveFailure(run, saved.error().number);
  // Comes after the failure message, which still uses the colours the window was opened with.
  run.palette = PaletteFor(run.settings.monochrome != 0);
  CloseWindow(s, 5, 5, 76, 21, restoreChar);
}
