/*
 * Gets the configuration into the run's settings and palette at start-up, and tells the user when
 * defaults had to be used. LoadConfig does the reading or creating; its result and firstStart tell
 * the caller whether to show ConfigMissingBox and which wording FirstStartNote needs.
 */
#include "app/load_config.h"

#include <cerrno>
#include <string>

#include "config/config_file.h"
#include "files/file_location.h"
#include "files/regular_file.h"
#include "config/settings.h"
#include "text/visible_text.h"
#include "textscreen/drawing.h"
#include "textscreen/text_screen.h"

bool LoadConfig(Run& run, bool* firstStart) {
  DosScreen& s = run.screen;
  const Result<ConfigRecord> read = ReadConfigFile(kConfigFileName);
  // Any failed read counts as created, and the defaults then stand in for the record.
  const bool created = !read;
  ConfigRecord record = created ? ConfigRecord::Defaults() : *read;
  if (created) {
    // A FIFO or a device under the name is the sysop's, not a damaged
    // file: it is neither read nor replaced.
    const Result<std::string> probe = ReadRegularFile(kConfigFileName, 0);
    if (!probe && probe.error().number == EINVAL)
      FatalError(s, EINVAL,
                 "askwrite: cannot read " + std::string(kConfigFileName) + ": " + probe.error().text + " (error " +
                     std::to_string(EINVAL) + ")");
    // Has to be settled before the write below, after which the name exists. It is assigned only
    // on this path: when the configuration was read, the caller's variable keeps its value.
    if (firstStart != nullptr) *firstStart = !probe && probe.error().number == ENOENT;
    if (const Result<> written = WriteConfigFile(kConfigFileName, record); !written)
      FatalError(s, written.error().number,
                 "askwrite: cannot create " + std::string(kConfigFileName) + ": " + written.error().text + " (error " +
                     std::to_string(written.error().number) + ")");
  }
  run.settings = SettingsFromRecord(record);
  // Needs the settings from the line above, since the monochrome switch picks the palette.
  run.palette = PaletteFor(run.settings.monochrome != 0);
  return created;
}

void ConfigMissingBox(Run& run) {
  DosScreen& s = run.screen;
  SetWindow(s, 23, 9, 58, 14);
  Beep(s);
  SetForeground(s, kAccentFore);
  SetBackground(s, 4);
  // 79 is 4 * 16 + 15, so the frame has the same background 4 as the text.
  FrameWindow(s, "", BoxSingle, 79, 79);
  ClearWindow(s);
  CenterLine(s, 2, "ASKWRITE.CFG missing or corrupt!");
  SetForeground(s, kWindowFore);
  CenterLine(s, 3, "Creating new configuration file!");
  Pause(s, 4000);
  ClearWholeScreen(s);
}

void FirstStartNote(Run& run, bool firstStart) {
  DosScreen& s = run.screen;
  const std::string settings = firstStart ? "First start here, and nothing is wrong: ASKWRITE.CFG holds the defaults."
                                          : "ASKWRITE.CFG holds the default settings again.";
  // Text starts in column 2, so 78 characters end in column 79.
  std::vector<std::string> lines = WrapAtBlanks(settings, 78);
  // Control bytes are made visible before wrapping, because that can lengthen the text.
  for (std::string& line : WrapAtBlanks("Drive C: is " + VisibleControls(DescribeDriveC()) + ".", 78))
    lines.push_back(std::move(line));
  // Below the configuration screen's window (rows 5 to 21); row 25 is
  // hidden on a terminal of 24 rows.
  SetWholeScreen(s);
  SetForeground(s, kPlainFore);
  SetBackground(s, 0);
  // Rows 22 to 24 hold three lines at most. The settings sentence comes first, so what doesn't fit
  // is lost from the end of the drive C: text.
  int row = 22;
  for (const std::string& line : lines)
    if (row <= 24) WriteGlyphsXY(s, 2, row++, line);
}
