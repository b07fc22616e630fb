#include "app/batch_commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "files/file_commit.h"
#include "files/file_location.h"
#include "files/regular_file.h"
#include "text/visible_text.h"
#include "files/input_stream.h"
#include "questionnaire/answer_file.h"
#include "questionnaire/definition_file.h"
#include "questionnaire/questionnaire.h"
#include "questionnaire/sidecar_file.h"

namespace {

// A message on standard error. File names come from outside (a glob can
// match any name), so control bytes in it are shown as \xNN.
void Warn(const std::string& text) { std::fprintf(stderr, "askwrite: %s\n", VisibleControls(text).c_str()); }

// Reports of the answer file name it and quote its lines: shown the same
// way, a line end kept, each line in the program's one message form,
// "askwrite: FILE:LINE: ...".
void WriteReports(std::string& reports) {
  const std::string shown = VisibleControls(reports, true);
  std::string prefixed;
  prefixed.reserve(shown.size() + 64);
  std::size_t start = 0;
  while (start < shown.size()) {
    std::size_t end = shown.find('\n', start);
    end = end == std::string::npos ? shown.size() : end + 1;
    prefixed += "askwrite: ";
    prefixed.append(shown, start, end - start);
    start = end;
  }
  std::fwrite(prefixed.data(), 1, prefixed.size(), stderr);
  reports.clear();
}

// LoadForScript's questionnaire, or why not ("PATH: reason"). With an
// extension to fill, the sidecar beside a named file comes with it; one
// that can't be used is reported, and the record's part goes on alone.
constexpr std::string_view kScriptWithoutSidecar =
    "the script is written without the questions' kinds, conditions and steps";

Result<Questionnaire> LoadQuestionnaire(const std::string& path, const ScriptSwitches& switches,
                                        QuestionnaireExtension* extension = nullptr,
                                        std::string_view withoutSidecar = kScriptWithoutSidecar) {
  const Result<std::string> file = ReadInput(path, kDefinitionRecordSize);
  const Result<DefinitionRecord> record = file ? DefinitionRecord::Parse(*file)
                                               : Result<DefinitionRecord>(file.error());
  if (!record) return Error{record.error().number, InputName(path) + ": " + record.error().text};
  Questionnaire q = QuestionnaireFromRecord(*record);
  if (extension != nullptr) {
    *extension = {};
    if (path != "-") {
      SidecarLoad load = LoadSidecarBeside(path, *record, q);
      *extension = std::move(load.extension);
      if (!load.message.empty()) Warn(load.message + "; " + std::string(withoutSidecar));
    }
  }
  q.questionLimit = QuestionLimitFor(switches.askBeforeSaving);
  return q;
}

// Why the board can't run the questionnaire as meant, said for the file;
// false when it can.
bool Refused(const std::string& path, const Questionnaire& q, const QuestionnaireExtension& e,
             const ScriptSwitches& switches, Board board) {
  const std::vector<std::string> refusals = ScriptRefusals(q, e, switches, board);
  for (const std::string& refusal : refusals)
    Warn(InputName(path) + ": " + std::string(DescriptionOf(board).name) + " would run it otherwise: " + refusal);
  return !refusals.empty();
}

}  // namespace

// The questionnaire of a .SVY file as Save would see it: questionLimit is
// 19 while the caller is asked before saving (answer 20 holds the choice).
// "-" is standard input, and a pipe is read like a file.
bool LoadForScript(const std::string& path, const ScriptSwitches& switches, Questionnaire& q) {
  Result<Questionnaire> loaded = LoadQuestionnaire(path, switches);
  if (!loaded) {
    Warn(loaded.error().text);
    return false;
  }
  q = *loaded;
  return true;
}

bool LoadForScript(const std::string& path, const ScriptSwitches& switches, Questionnaire& q, QuestionnaireExtension& e,
                   std::string_view withoutSidecar) {
  Result<Questionnaire> loaded =
      LoadQuestionnaire(path, switches, &e, withoutSidecar.empty() ? kScriptWithoutSidecar : withoutSidecar);
  if (!loaded) {
    Warn(loaded.error().text);
    return false;
  }
  q = *loaded;
  return true;
}

namespace {

std::string TrimBlanks(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// --script -d: each script is made from its definition file only when the
// commit stages it, so a run of many files holds one at a time.
int WriteScriptDirectory(const CommandLine& line, const ScriptSwitches& switches) {
  const std::string shownDir = line.outputDir + (line.outputDir.ends_with('/') ? "" : "/");
  // The questionnaire of file i; its output name names its script.
  QuestionnaireExtension extension;  // of the file loaded last
  const auto load = [&](std::size_t i) -> Result<Questionnaire> {
    Result<Questionnaire> q = LoadQuestionnaire(line.files[i], switches, &extension);
    if (q && !IsPlainFileName(q->outputName.Str()))
      return Error{0, line.files[i] + ": the output name \"" + q->outputName.Str() + "\" it holds can't name a file"};
    // A target that is its own input would be replaced by what was made
    // from it.
    if (const std::string target = shownDir + (q ? q->outputName.Str() : "") + ".Q-A";
        q && IsSameFile(line.files[i], target))
      return Error{0, target + ": is the input " + InputName(line.files[i]) + "; nothing was written"};
    return q;
  };
  FileBatch batch;
  batch.directory = line.outputDir;
  batch.count = line.files.size();
  batch.next = [&](std::size_t i) -> Result<BatchFile> {
    const Result<Questionnaire> q = load(i);
    if (!q) return q.error();
    if (Refused(line.files[i], *q, extension, switches, line.board))
      return Error{0, InputName(line.files[i]) + ": nothing was written"};
    // An opened script's own lines are written as they stand.
    if (const std::string note = SlotTwentyNote(*q, switches); !note.empty() && !extension.source.present)
      Warn(InputName(line.files[i]) + ": " + note);
    return BatchFile{q->outputName.Str() + ".Q-A", ScriptBytes(*q, extension, switches, line.board)};
  };
  // A report for people: standard output is kept for what a pipeline reads.
  batch.wrote = [&](std::string_view name) { Warn("wrote " + shownDir + std::string(name)); };
  CommitOptions options;
  options.onRecovered = Warn;
  const CommitResult result = CommitBatch(batch, options);
  if (result.ok()) return 0;
  if (result.step == CommitStep::Create && result.error == EEXIST) {
    // Only its name is wanted: its sidecar was reported as it was read.
    const Result<Questionnaire> q = LoadQuestionnaire(line.files[result.file], switches);
    const std::string name = q ? q->outputName.Str() : std::string();
    Warn(line.files[result.duplicateOf] + " and " + line.files[result.file] + " both hold the output name \"" + name +
         "\"; nothing was written");
  } else {
    Warn(result.message);
  }
  return 1;
}

}  // namespace

bool ConfigFileMissing() {
  struct stat st {};
  return ::stat(kConfigFileName, &st) != 0 && errno == ENOENT;
}

std::string SwitchesSource() {
  return ConfigFileMissing() ? "the default switches (no ASKWRITE.CFG here)" : "ASKWRITE.CFG's switches";
}

ScriptSwitches SwitchesFromConfigFile(std::string& warning) {
  warning.clear();
  struct stat st {};
  if (::stat(kConfigFileName, &st) != 0 && errno == ENOENT) return ScriptSwitches{};
  const Result<ConfigRecord> read = ReadConfigFile(kConfigFileName);
  if (!read) {
    warning = std::string(kConfigFileName) + ": " + read.error().text + "; the default switches are used";
    return ScriptSwitches{};
  }
  ScriptSwitches switches;
  switches.useMarkoffs = read->useMarkoffs != 0;
  switches.askBeforeSaving = read->askBeforeSaving != 0;
  switches.justifyLabels = read->justifyLabels != 0;
  return switches;
}

int RunScriptCommand(const CommandLine& line) {
  std::string warning;
  const ScriptSwitches switches = SwitchesFromConfigFile(warning);
  if (!warning.empty()) Warn(warning);
  if (!line.outputDir.empty()) return WriteScriptDirectory(line, switches);

  // Every file is read before anything is written.
  FileToWrite file;
  for (const std::string& path : line.files) {
    QuestionnaireExtension e;
    Result<Questionnaire> loaded = LoadQuestionnaire(path, switches, &e);
    if (!loaded) {
      Warn(loaded.error().text);
      return 1;
    }
    const Questionnaire& q = *loaded;
    if (&path != &line.files.front()) continue;
    if (Refused(path, q, e, switches, line.board)) return 1;
    if (const std::string note = SlotTwentyNote(q, switches); !note.empty() && !e.source.present)
      Warn(InputName(path) + ": " + note);
    file.bytes = ScriptBytes(q, e, switches, line.board);
  }
  if (line.outputPath.empty() || line.outputPath == "-") {
    if (const int error = WriteAll(STDOUT_FILENO, file.bytes)) {
      Warn(std::string("standard output: ") + std::strerror(error));
      return 1;
    }
    return 0;
  }
  // A target that is one of the inputs would be replaced by what was made
  // from it: a script named as the .SVY is overwritten with garbage.
  for (const std::string& path : line.files)
    if (IsSameFile(path, line.outputPath)) {
      Warn(line.outputPath + ": is the input " + InputName(path) + "; nothing was written");
      return 1;
    }
  file.hostPath = line.outputPath;
  const CommitResult result = CommitFiles({file});
  for (const std::string& said : result.recovered) Warn(said);
  if (!result.ok()) {
    Warn(result.message);
    return 1;
  }
  return 0;
}

namespace {

// The complete slots as columns, their labels as the script writes them.
std::vector<AnswerColumn> AnswerColumns(const Questionnaire& q, const ScriptSwitches& switches) {
  std::vector<AnswerColumn> columns;
  for (int slot = 1; slot <= q.questionLimit; ++slot) {
    const Question& question = q.Slot(slot);
    if (!IsComplete(question)) continue;
    std::string label = ScriptLabel(question, switches);
    columns.push_back({label, TrimBlanks(label)});
  }
  return columns;
}

// The table's rows and reports on their way out: reports at once, rows in
// blocks of kFlushAt bytes.
class AnswerOutput {
 public:
  static constexpr std::size_t kFlushAt = 1 << 16;
  AnswerOutput() { rows.reserve(2 * kFlushAt); }
  // False (after saying so) when standard output can't take the rows.
  bool Flush(bool all) {
    if (!reports.empty()) WriteReports(reports);
    if (rows.size() < kFlushAt && !(all && !rows.empty())) return true;
    if (const int error = WriteAll(STDOUT_FILENO, rows)) {
      Warn(std::string("standard output: ") + std::strerror(error));
      return false;
    }
    rows.clear();
    return true;
  }
  std::string rows, reports;
};

}  // namespace

bool ReadAnswerFile(const std::string& path, AnswerCsv& reader, std::string& rows, std::string& reports,
                    const std::function<bool()>& drain) {
  Result<InputStream> opened = OpenInputStream(path);
  if (!opened) {
    Warn(InputName(path) + ": " + opened.error().text);
    return false;
  }
  InputStream& in = *opened;
  reader.NextFile(InputName(path));
  reader.Feed(in.first, rows, reports);
  std::vector<char> buffer(1 << 16);
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(in.fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Warn(InputName(path) + ": " + std::strerror(errno));
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    reader.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)), rows, reports);
    if (!(ok = drain())) break;
  }
  CloseInputStream(in);
  if (ok) reader.Finish(rows, reports);
  return ok;
}

bool SaidNoLineMatched(const CommandLine& line, const AnswerCsv& reader, const ScriptSwitches& switches) {
  if (reader.rows() == 0 || reader.answers() != 0 || reader.unmatched() == 0) return false;
  Warn("no line of " + std::string(line.files.size() > 2 ? "the answer files" : InputName(line.files[1])) +
       " matched a label of " + InputName(line.files[0]) + " with labels " +
       (switches.justifyLabels ? "justified" : "not justified") +
       (ConfigFileMissing() ? " (the default; no ASKWRITE.CFG here)" : " (as ASKWRITE.CFG says)") +
       ": is it this questionnaire's answer file, written with the same switch?");
  return true;
}

int RunAnswersCommand(const CommandLine& line) {
  const std::string& svyPath = line.files[0];
  std::string warning;
  const ScriptSwitches switches = SwitchesFromConfigFile(warning);
  if (!warning.empty()) Warn(warning);
  Questionnaire q;
  if (!LoadForScript(svyPath, switches, q)) return 1;

  AnswerCsvOptions options;
  options.guard = line.rawCells ? CellGuard::Raw : CellGuard::Formulas;
  options.isoDates = line.isoDates;
  AnswerCsv table(AnswerColumns(q, switches), {}, options);
  AnswerOutput output;
  table.Header(output.rows);
  for (std::size_t i = 1; i < line.files.size(); ++i) {
    if (!ReadAnswerFile(line.files[i], table, output.rows, output.reports, [&output] { return output.Flush(false); })) {
      output.rows.clear();  // only the reports of what was read go out
      output.Flush(false);
      return 1;
    }
  }
  if (!output.Flush(true)) return 1;
  // Entries and not one line matched: a column of empty cells is no
  // success for a pipeline.
  if (SaidNoLineMatched(line, table, switches)) return 1;
  return 0;
}
