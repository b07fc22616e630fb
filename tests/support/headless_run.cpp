#include "support/headless_run.h"

#include <cstdlib>

#include "app/start_up.h"
#include "config/file_commit.h"

void WriteDefaultConfigFile() {
  std::filesystem::copy_file(std::filesystem::path(ASKWRITE_TEST_DATA) / "config" / "default.cfg", "ASKWRITE.CFG",
                             std::filesystem::copy_options::overwrite_existing);
}

HeadlessRun::HeadlessRun() : Run(console) { SetEndCleanup(RemoveLiveTemporaries); }

HeadlessRun::HeadlessRun(const std::function<void(HeadlessConsole&)>& prepareConsole)
    : HeadlessConsoleHolder(prepareConsole), Run(console) {
  SetEndCleanup(RemoveLiveTemporaries);
}

namespace {

void Record(HeadlessRun& run) {
  run.console.onKeyRead = [&run](const TextScreen& screen) { run.screens.push_back(screen); };
}

}  // namespace

void RunProgramHeadless(HeadlessRun& run, std::string_view keys) {
  run.console.AddKeys(keys);
  Record(run);
  try {
    RunAskwrite(run);
  } catch (const ProgramEnded& end) {
    run.ended = end;
  } catch (const ScriptExhausted& e) {
    run.exhausted = e.what();
  }
  run.screens.push_back(run.ended ? run.console.finalScreen : TextScreen(run.screen));
}

void RunScreenHeadless(HeadlessRun& run, std::string_view keys, const std::function<void(Run&)>& screen) {
  RunScreenHeadless(run, keys, [&] { screen(run); });
}

void RunScreenHeadless(HeadlessRun& run, std::string_view keys, const std::function<void()>& screen) {
  run.console.AddKeys(keys);
  Record(run);
  try {
    screen();
  } catch (const ProgramEnded& end) {
    run.ended = end;
  } catch (const ScriptExhausted& e) {
    run.exhausted = e.what();
  }
  run.screens.push_back(run.ended ? run.console.finalScreen : TextScreen(run.screen));
}

std::string Row(const TextScreen& screen, int row, int first, int last) {
  return RowText(screen, row, first, last);
}
