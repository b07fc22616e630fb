// askwrite_bench_files: Google Benchmark timings of Save (both files of a
// full 20-slot questionnaire, into a scratch directory) and of loading the
// .SVY file it wrote.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench_state.h"
#include "config/settings.h"
#include "screens/definition_load.h"
#include "files/file_commit.h"
#include "questionnaire/definition_file.h"
#include "questionnaire/questionnaire.h"
#include "screens/save_screen.h"
#include "script/script_writer.h"

namespace {

void PrepareFullQuestionnaire(Run& run) {
  SetEndCleanup(RemoveLiveTemporaries);
  run.settings.qaPath.Assign("");
  run.settings.svyPath.Assign("");
  FillQuestionnaire(run.questionnaire);
}

void SaveOnce(Run& run) {
  // Save returns what it did; question-entry mode would then end the
  // program through the exit screen, which is not measured here.
  SaveQuestionnaire(run);
}

void BM_SaveFullQuestionnaire(benchmark::State& state) {
  BenchScratchDir dir;
  HeadlessConsole console;
  Run run(console);
  PrepareFullQuestionnaire(run);
  for (auto _ : state) SaveOnce(run);
  if (!std::filesystem::exists("NEWUSER.Q-A") || !std::filesystem::exists("NEWUSER.SVY"))
    state.SkipWithError("Save wrote no files");
  state.counters["script_bytes"] = static_cast<double>(std::filesystem::file_size("NEWUSER.Q-A"));
}
BENCHMARK(BM_SaveFullQuestionnaire)->Unit(benchmark::kMicrosecond);

void BM_LoadDefinition(benchmark::State& state) {
  BenchScratchDir dir;
  HeadlessConsole console;
  Run run(console);
  PrepareFullQuestionnaire(run);
  SaveOnce(run);
  const Questionnaire filled = run.questionnaire;
  for (auto _ : state) {
    LoadDefinition(run, "NEWUSER");
    benchmark::DoNotOptimize(run.questionnaire);
  }
  if (!(run.questionnaire == filled)) state.SkipWithError("the loaded questionnaire differs");
}
BENCHMARK(BM_LoadDefinition)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
