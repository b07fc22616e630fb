#include "app/load_config.h"

#include <cerrno>
#include <string>

#include "config/config_file.h"
#include "config/regular_file.h"
#include "config/settings.h"
#include "screen/drawing.h"
#include "screen/text_screen.h"

void LoadConfig() {
  ConfigFileRead read = ReadConfigFile(kConfigFileName);
  configCreated = !read.loaded;
  if (configCreated) {
    // A FIFO or a device under the name is the sysop's, not a damaged
    // file: it is neither read nor replaced.
    const RegularFileRead probe = ReadRegularFile(kConfigFileName, 0);
    if (probe.error == EINVAL)
      FatalError(EINVAL, "askwrite: cannot read " + std::string(kConfigFileName) + ": " + probe.reason);
    read.record = ConfigRecord::Defaults();
    std::string reason;
    if (const int error = WriteConfigFile(kConfigFileName, read.record, &reason); error != 0)
      FatalError(error, "askwrite: cannot create " + std::string(kConfigFileName) + ": " + reason);
  }
  SettingsFromRecord(read.record);
  SelectPalette(monochrome != 0);
}

void ConfigMissingBox() {
  SetWindow(23, 9, 58, 14);
  Beep();
  SetForeground(11);
  SetBackground(4);
  FrameWindow("", BoxSingle, 79, 79);
  ClearWindow();
  CenterLine(2, "ASKWRITE.CFG missing or corrupt!");
  SetForeground(15);
  CenterLine(3, "Creating new configuration file!");
  Pause(4000);
  SetBackground(0);
  SetWindow(1, 1, 80, 25);
  ClearWindow();
}
