// Any bytes as a .SVY definition file. Loading either refuses the file with
// its message or gives a questionnaire whose every text is within its
// capacity; saving that questionnaire must then give a well-formed script
// (see reliability/script_shape.h) that the script checker passes without
// an error, and leave exactly the two files.
//
// The loader ignores bytes after the first record; the fuzzer uses the
// first of them to choose the three switches that shape the script, so one
// corpus covers every combination.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "config/settings.h"
#include "files/file_location.h"
#include "screens/definition_load.h"
#include "fuzz/fuzz_scratch.h"
#include "questionnaire/definition_file.h"
#include "questionnaire/questionnaire.h"
#include "screens/save_screen.h"
#include "script/script_check.h"
#include "script/script_writer.h"
#include "reliability/script_shape.h"
#include "textscreen/drawing.h"
#include "terminal/headless_console.h"
#include "textscreen/text_screen.h"
#include "support/file_bytes.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz_svy: %s\n", what.c_str());
  std::abort();
}

template <std::size_t N>
void CheckText(const CountedText<N>& text, const char* what) {
  if (text.Size() > N) Fail(std::string(what) + " longer than its capacity");
  for (std::size_t i = text.Size(); i < N; ++i)
    if (text[i] != 0) Fail(std::string(what) + " has bytes behind its length");
}

void CheckCapacities(const Questionnaire& qn) {
  CheckText(qn.outputName, "output name");
  CheckText(qn.centerHeaders, "centring switch");
  for (const auto& header : qn.headers) CheckText(header, "header");
  for (int q = 1; q <= kQuestionSlots; ++q) {
    CheckText(qn.Slot(q).questionText, "question text");
    CheckText(qn.Slot(q).outputLabel, "output label");
    CheckText(qn.Slot(q).answerLength, "answer length");
  }
  if (qn.questionLimit != 20) Fail("loading changed the question limit");
}

// Runs Save on the headless backend, on a new run with the questionnaire and
// settings given; true when it saved, false when it refused and returned (the
// one key is read then).
bool RunSave(const Run& state) {
  HeadlessConsole console(" ");
  Run run(console);
  run.questionnaire = state.questionnaire;
  run.settings = state.settings;
  try {
    if (SaveQuestionnaire(run) == SaveOutcome::Saved) return true;
  } catch (const ProgramEnded& end) {
    Fail("Save ended the program with " + end.message);
  } catch (const ScriptExhausted&) {
    Fail("Save waited for more than one key");
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz_scratch::Scratch scratch("svy");
  scratch.Enter();
  const fs::path& dir = scratch.work();
  fs::create_directories(dir / "in");
  fs::create_directories(dir / "out");
  std::ofstream(dir / "in" / "FUZZ.SVY", std::ios::binary).write(reinterpret_cast<const char*>(data), size);
  HeadlessConsole console(" ");
  Run run(console);
  Questionnaire& questionnaire = run.questionnaire;
  WorkingSettings& settings = run.settings;
  const std::uint8_t switches = size > kDefinitionRecordSize ? data[kDefinitionRecordSize] : 0b101;
  settings.useMarkoffs = switches & 1;
  settings.askBeforeSaving = (switches >> 1) & 1;
  settings.justifyLabels = (switches >> 2) & 1;
  questionnaire.questionLimit = QuestionLimitFor(settings.askBeforeSaving != 0);
  settings.svyPath.Assign("in\\");
  settings.qaPath.Assign("out\\");

  const Questionnaire before = questionnaire;
  try {
    LoadDefinition(run, "FUZZ");
  } catch (...) {
    Fail("loading threw");
  }
  if (size < kDefinitionRecordSize) {
    if (!(questionnaire == before)) Fail("a short file changed the questionnaire");
    scratch.Leave();
    return 0;
  }
  questionnaire.questionLimit = 20;
  CheckCapacities(questionnaire);
  questionnaire.questionLimit = QuestionLimitFor(settings.askBeforeSaving != 0);

  settings.svyPath.Assign("out\\");
  if (!RunSave(run)) {
    // A loaded name that is no plain file name is refused; the same
    // questionnaire under a plain name must save.
    if (IsPlainFileName(questionnaire.outputName.View())) Fail("Save refused a plain name");
    if (!fs::is_empty(dir / "out")) Fail("a refused Save wrote files");
    questionnaire.outputName.Assign("FUZZ");
    if (!RunSave(run)) Fail("Save refused FUZZ");
  }
  const std::string name = questionnaire.outputName.Str();
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir / "out")) {
    ++files;
    const std::string file = entry.path().filename().string();
    if (file != name + ".Q-A" && file != name + ".SVY") Fail("unexpected file left: " + file);
  }
  if (files != 2) Fail("Save left " + std::to_string(files) + " files");
  if (ReadBytes(dir / "out" / (name + ".SVY")).size() != kDefinitionRecordSize) Fail("definition file size");
  const std::string script = ReadBytes(dir / "out" / (name + ".Q-A"));
  const std::string fault = script_shape::Fault(script);
  if (!fault.empty()) Fail("malformed script: " + fault);
  // The board reads every line as the preview shows it: no error from the checker.
  for (const ScriptFinding& finding : CheckScript(script))
    if (finding.severity == FindingSeverity::Error) Fail("script check: " + FormatFinding(name + ".Q-A", finding));
  scratch.Leave();
  return 0;
}
