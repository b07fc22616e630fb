// askwrite_bench_headless: the parts of the benchmark that need only the
// headless backend. Prints "name value" lines for scripts/bench.sh.
//
//   keys full|baseline  plays the key script (run under callgrind; the
//                       baseline is taken off the full run)
//   frames              the lower bound of terminal bytes per key from the
//                       frames, a full repaint's, and the frames presented
//                       by the key script and by the start-up and Quit run
//   save N | load N     Save of a full questionnaire, or a load of its .SVY
//                       file, N times (under callgrind with
//                       --toggle-collect=BenchSaveOnce* or BenchLoadOnce*)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "bench_keys.h"
#include "bench_state.h"
#include "frame_cost.h"
#include "screens/definition_load.h"
#include "files/file_commit.h"
#include "questionnaire/definition_file.h"
#include "questionnaire/questionnaire.h"
#include "screens/save_screen.h"
#include "script/script_writer.h"
#include "config/settings.h"

namespace {

int Fail(const std::string& why) {
  std::fprintf(stderr, "askwrite_bench_headless: %s\n", why.c_str());
  return 1;
}

int RunKeys(bool baseline) {
  BenchScratchDir dir;
  if (std::string e = WriteValidConfig(dir.path()); !e.empty()) return Fail(e);
  const std::string keys = baseline ? KeptBaselineKeyScript() : BenchKeyScript();
  std::string why;
  if (!RunKeysHeadless(
          keys, [](const TextScreen&) {}, why))
    return Fail(why);
  std::printf("keys %zu\n", ParseKeys(keys).size());
  return 0;
}

double Percentile(std::vector<std::size_t> values, double p) {
  std::sort(values.begin(), values.end());
  // Nearest rank.
  std::size_t rank = static_cast<std::size_t>(p * static_cast<double>(values.size()) + 0.999999);
  rank = std::clamp<std::size_t>(rank, 1, values.size());
  return static_cast<double>(values[rank - 1]);
}

int Frames() {
  BenchScratchDir dir;
  if (std::string e = WriteValidConfig(dir.path()); !e.empty()) return Fail(e);
  std::vector<TextScreen> frames;
  std::string why;
  int presents = 0;
  if (!RunKeysHeadless(
          BenchKeyScript(), [&](const TextScreen& s) { frames.push_back(s); }, why, &presents))
    return Fail(why);
  // frames[i] stood when key i was read; key i's output turns it into
  // frames[i + 1], the last being the exit screen.
  const std::size_t keys = frames.size() - 1;
  TerminalPen pen;
  TextScreen blank{};
  const std::size_t firstFrame = ChangedCellBytes(blank, frames[0], pen);
  std::vector<std::size_t> perKey;
  std::size_t repaint = 0;
  for (std::size_t i = 0; i < keys; ++i) {
    perKey.push_back(ChangedCellBytes(frames[i], frames[i + 1], pen));
    repaint += FullRepaintBytes(frames[i + 1]);
  }
  const double total = static_cast<double>(std::accumulate(perKey.begin(), perKey.end(), std::size_t{0}));
  std::printf("keys %zu\n", keys);
  std::printf("baseline_keys %zu\n", ParseKeys(KeptBaselineKeyScript()).size());
  std::printf("first_frame_bound %zu\n", firstFrame);
  // Frames handed to the console, for the write calls per frame: the
  // start-up and Quit run's are taken off, as its writes are.
  int baselinePresents = 0;
  {
    BenchScratchDir baseDir;
    if (std::string e = WriteValidConfig(baseDir.path()); !e.empty()) return Fail(e);
    if (!RunKeysHeadless(
            BaselineKeyScript(), [](const TextScreen&) {}, why, &baselinePresents))
      return Fail(why);
  }
  std::printf("presents_full %d\n", presents);
  std::printf("presents_baseline %d\n", baselinePresents);
  std::printf("bound_mean %.1f\n", total / static_cast<double>(keys));
  std::printf("bound_p95 %.0f\n", Percentile(perKey, 0.95));
  std::printf("repaint_bound_mean %.1f\n", static_cast<double>(repaint) / static_cast<double>(keys));
  return 0;
}

}  // namespace

// Kept out of line so callgrind can collect inside them alone.
[[gnu::noinline]] void BenchSaveOnce(Run& run) {
  // Save returns what it did; question-entry mode would then end the
  // program through the exit screen, which is not measured here.
  SaveQuestionnaire(run);
}

[[gnu::noinline]] void BenchLoadOnce(Run& run) { LoadDefinition(run, "NEWUSER"); }

namespace {

int SaveOrLoad(bool save, long times) {
  BenchScratchDir dir;
  HeadlessConsole console;
  SetEndCleanup(RemoveLiveTemporaries);
  Run run(console);
  run.settings.qaPath.Assign("");
  run.settings.svyPath.Assign("");
  FillQuestionnaire(run.questionnaire);
  const Questionnaire filled = run.questionnaire;
  if (!save) {
    BenchSaveOnce(run);
    if (!std::filesystem::exists("NEWUSER.SVY")) return Fail("Save wrote no NEWUSER.SVY");
  }
  for (long i = 0; i < times; ++i) {
    if (save) {
      BenchSaveOnce(run);
    } else {
      run.questionnaire = Questionnaire{};
      BenchLoadOnce(run);
    }
  }
  if (!(run.questionnaire == filled)) return Fail("the questionnaire changed");
  if (!std::filesystem::exists("NEWUSER.Q-A")) return Fail("Save wrote no NEWUSER.Q-A");
  std::printf("%s_calls %ld\n", save ? "save" : "load", times);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const std::string arg = argc > 2 ? argv[2] : "";
  if (mode == "keys" && (arg == "full" || arg == "baseline")) return RunKeys(arg == "baseline");
  if (mode == "frames") return Frames();
  if ((mode == "save" || mode == "load") && !arg.empty()) {
    const long times = std::strtol(arg.c_str(), nullptr, 10);
    if (times > 0) return SaveOrLoad(mode == "save", times);
  }
  std::fprintf(stderr, "usage: askwrite_bench_headless keys full|baseline | frames | save N | load N\n");
  return 2;
}
