#pragma once
// Running screens on the headless backend with scripted keys.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screens/run.h"
#include "textscreen/text_screen.h"
#include "terminal/headless_console.h"
#include "support/headless_screen.h"
#include "support/scratch_dir.h"

// Writes a valid ASKWRITE.CFG with the default settings into the current
// directory, so that a whole-program run goes from the title screen
// straight to the main menu.
void WriteDefaultConfigFile();

// The console comes first, so that it is there when the run is made on it.
struct HeadlessConsoleHolder {
  HeadlessConsole console;
  // Sets the console up before the run reads it (video mode, cursor shape).
  explicit HeadlessConsoleHolder(const std::function<void(HeadlessConsole&)>& prepare = {}) {
    if (prepare) prepare(console);
  }
};

// A new run on a headless console, and what it left behind. A test that
// needs a fresh run makes a new object. Making one also installs the end
// clean-up that removes a Save's temporary files, as the program does.
struct HeadlessRun : HeadlessConsoleHolder, Run, HeadlessRecord {
  HeadlessRun();
  explicit HeadlessRun(const std::function<void(HeadlessConsole&)>& prepareConsole);
  HeadlessRun(const HeadlessRun&) = delete;
  HeadlessRun& operator=(const HeadlessRun&) = delete;
};

// Runs the whole program from start-up with the keys. The run ends when the
// program ends or the script runs out.
void RunProgramHeadless(HeadlessRun& run, std::string_view keys);

// Runs one screen function with the keys, on the run as the caller set it
// up. Returns normally when the function returns.
void RunScreenHeadless(HeadlessRun& run, std::string_view keys, const std::function<void(Run&)>& screen);
void RunScreenHeadless(HeadlessRun& run, std::string_view keys, const std::function<void()>& screen);

// A row of the screen as cp437 bytes, columns first to last.
std::string Row(const TextScreen& screen, int row, int first = 1, int last = kScreenCols);
