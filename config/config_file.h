#pragma once
// ASKWRITE.CFG: the configuration record in the current directory, loaded
// once at start-up and written by the configuration screen.

void LoadConfig();
void SaveConfig();
// The message box shown after the title screen when the file was created.
void ConfigMissingBox();
