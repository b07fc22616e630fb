#include "config/config_file.h"

#include "config/settings.h"
#include "screen/drawing.h"

// Placeholder until the configuration file lands: the defaults, no file.
void LoadConfig() {
  SetDefaultSettings();
  configCreated = false;
  SelectPalette(monochrome != 0);
}

void SaveConfig() {}

void ConfigMissingBox() {}
