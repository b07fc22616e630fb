#include "support/headless_run.h"

#include <atomic>
#include <cstdlib>
#include <unistd.h>

#include "app/start_up.h"
#include "config/file_commit.h"

ScratchDir::ScratchDir() {
  static std::atomic<int> counter{0};
  previous_ = std::filesystem::current_path();
  path_ = std::filesystem::temp_directory_path() /
          ("askwrite-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
  std::filesystem::current_path(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  std::filesystem::current_path(previous_, ec);
  std::filesystem::remove_all(path_, ec);
}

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
