/*
 * Adapts the recording loop of RunRecorded to a complete HeadlessRun, which serves at once as
 * console, screen owner and record.
 */
#include "support/headless_run.h"

#include <cstdlib>

#include "app/start_up.h"
#include "files/file_commit.h"

void WriteDefaultConfigFile() {
  // An existing file is overwritten, and a failed copy throws, so a test can't go on without its
  // settings.
  std::filesystem::copy_file(std::filesystem::path(ASKWRITE_TEST_DATA) / "config" / "default.cfg", "ASKWRITE.CFG",
                             std::filesystem::copy_options::overwrite_existing);
}

HeadlessRun::HeadlessRun() : Run(console) { SetEndCleanup(RemoveLiveTemporaries); }

HeadlessRun::HeadlessRun(const std::function<void(HeadlessConsole&)>& prepareConsole)
    : HeadlessConsoleHolder(prepareConsole), Run(console) {
  SetEndCleanup(RemoveLiveTemporaries);
}

void RunProgramHeadless(HeadlessRun& run, std::string_view keys) {
  RunRecorded(run.console, run.screen, run, keys, [&run] { RunAskwrite(run); });
}

void RunScreenHeadless(HeadlessRun& run, std::string_view keys, const std::function<void(Run&)>& screen) {
  // The lambda takes no argument, so this picks the overload below instead of calling itself.
  RunScreenHeadless(run, keys, [&] { screen(run); });
}

void RunScreenHeadless(HeadlessRun& run, std::string_view keys, const std::function<void()>& screen) {
  // The third argument binds to the run's HeadlessRecord base, where the screens and the way it
  // ended are stored.
  RunRecorded(run.console, run.screen, run, keys, screen);
}

std::string Row(const TextScreen& screen, int row, int first, int last) { return RowText(screen, row, first, last); }
