#include "app/batch_commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "files/file_commit.h"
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
// way, a line end kept.
void WriteReports(std::string& reports) {
  const std::string shown = VisibleControls(reports, true);
  std::fwrite(shown.data(), 1, shown.size(), stderr);
  reports.clear();
}

// The questionnaire of a .SVY file as Save would see it: questionLimit is
// 19 while the caller is asked before saving (answer 20 holds the choice).
// "-" is standard input, and a pipe is read like a file.
// The sidecar beside a named file comes with it (a sidecar that can't be
// used is reported, and the record's part goes on alone).
bool LoadForScript(const std::string& path, const ScriptSwitches& switches, Questionnaire& q,
                   QuestionnaireExtension& e) {
  const InputRead file = ReadInput(path, kDefinitionRecordSize);
  std::string reason = file.reason;
  std::optional<DefinitionRecord> record;
  if (file.error == 0) record = DefinitionRecord::Parse(file.bytes, reason);
  if (!record) {
    Warn(InputName(path) + ": " + reason);
    return false;
  }
  q = QuestionnaireFromRecord(*record);
  e = {};
  if (path != "-") {
    const SidecarLoad load = LoadSidecarBeside(path, *record, q, e);
    if (!load.message.empty()) Warn(load.message + "; the script is written without the questions' kinds, conditions and steps");
  }
  q.questionLimit = QuestionLimitFor(switches.askBeforeSaving);
  return true;
}

std::string TrimBlanks(std::string text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A save or --script -d that was cut off in a directory this run reads is
// finished or rolled back first, and said so; the commit does the same in
// the directories it writes.
void RecoverBefore(const CommandLine& line) {
  std::vector<std::string> read;
  for (const std::string& path : line.files)
    if (path != "-") read.push_back(path);  // standard input
  for (const std::string& said : RecoverCommits(read)) Warn(said);
}

}  // namespace

ScriptSwitches SwitchesFromConfigFile(std::string& warning) {
  warning.clear();
  struct stat st {};
  if (::stat(kConfigFileName, &st) != 0 && errno == ENOENT) return ScriptSwitches{};
  const ConfigFileRead read = ReadConfigFile(kConfigFileName);
  if (!read.loaded) {
    warning = std::string(kConfigFileName) + ": " + read.reason + "; the default switches are used";
    return ScriptSwitches{};
  }
  ScriptSwitches switches;
  switches.useMarkoffs = read.record.useMarkoffs != 0;
  switches.askBeforeSaving = read.record.askBeforeSaving != 0;
  switches.justifyLabels = read.record.justifyLabels != 0;
  return switches;
}

int RunScriptCommand(const CommandLine& line) {
  // A signal ends the run only once a commit under way is undone (or
  // finished, past its last rename).
  EndCommitsOnSignals();
  RecoverBefore(line);
  std::string warning;
  const ScriptSwitches switches = SwitchesFromConfigFile(warning);
  if (!warning.empty()) Warn(warning);

  // Every file is read before anything is written: all the scripts or none.
  std::vector<FileToWrite> files;
  std::map<std::string, std::string> sourceOf;  // target -> the .SVY it comes from
  for (const std::string& path : line.files) {
    Questionnaire q;
    QuestionnaireExtension e;
    if (!LoadForScript(path, switches, q, e)) return 1;
    if (const std::vector<std::string> refusals = ScriptRefusals(q, e, switches, line.board); !refusals.empty()) {
      for (const std::string& refusal : refusals)
        Warn(InputName(path) + ": " + std::string(DescriptionOf(line.board).name) + " would run it otherwise: " + refusal);
      return 1;
    }
    FileToWrite file;
    file.bytes = ScriptBytes(q, e, switches, line.board);
    if (!line.outputDir.empty()) {
      const std::string name = q.outputName.Str();
      if (!IsPlainFileName(name)) {
        Warn(path + ": the output name \"" + name + "\" it holds can't name a file");
        return 1;
      }
      const bool slash = line.outputDir.ends_with('/');
      file.hostPath = line.outputDir + (slash ? "" : "/") + name + ".Q-A";
      const auto [at, fresh] = sourceOf.emplace(file.hostPath, path);
      if (!fresh) {
        Warn(at->second + " and " + path + " both hold the output name \"" + name + "\"; nothing was written");
        return 1;
      }
    } else {
      file.hostPath = line.outputPath;
    }
    files.push_back(std::move(file));
  }

  if (line.outputDir.empty() && (line.outputPath.empty() || line.outputPath == "-")) {
    if (const int error = WriteAll(STDOUT_FILENO, files.front().bytes)) {
      Warn(std::string("standard output: ") + std::strerror(error));
      return 1;
    }
    return 0;
  }
  const CommitResult result = CommitFiles(files);
  for (const std::string& said : result.recovered) Warn(said);
  if (!result.ok()) {
    Warn(result.message);
    return 1;
  }
  // A report for people: standard output is kept for what a pipeline reads.
  if (!line.outputDir.empty())
    for (const FileToWrite& file : files) Warn("wrote " + file.hostPath);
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

// One answer file into the table, read as a stream. False when it can't be
// read or the rows can't be written (said on standard error); what was read
// of it is then not finished.
bool ReadAnswerFile(const std::string& path, AnswerCsv& table, AnswerOutput& output) {
  InputStream in = OpenInputStream(path);
  if (in.error != 0) {
    Warn(InputName(path) + ": " + in.reason);
    return false;
  }
  table.NextFile(InputName(path));
  table.Feed(in.first, output.rows, output.reports);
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
    table.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)), output.rows, output.reports);
    if (!(ok = output.Flush(false))) break;
  }
  CloseInputStream(in);
  if (ok) table.Finish(output.rows, output.reports);
  return ok;
}

}  // namespace

int RunAnswersCommand(const CommandLine& line) {
  const std::string& svyPath = line.files[0];
  std::string warning;
  const ScriptSwitches switches = SwitchesFromConfigFile(warning);
  if (!warning.empty()) Warn(warning);
  Questionnaire q;
  QuestionnaireExtension extension;  // the columns are the record's questions
  if (!LoadForScript(svyPath, switches, q, extension)) return 1;

  AnswerCsvOptions options;
  options.guard = line.rawCells ? CellGuard::Raw : CellGuard::Formulas;
  options.isoDates = line.isoDates;
  AnswerCsv table(AnswerColumns(q, switches), {}, options);
  AnswerOutput output;
  table.Header(output.rows);
  for (std::size_t i = 1; i < line.files.size(); ++i) {
    if (!ReadAnswerFile(line.files[i], table, output)) {
      output.rows.clear();  // only the reports of what was read go out
      output.Flush(false);
      return 1;
    }
  }
  if (!output.Flush(true)) return 1;
  // Entries and not one line matched: most likely the labels were written
  // with the other justification, or it is another questionnaire's file. A
  // column of empty cells is no success for a pipeline.
  if (table.rows() > 0 && table.answers() == 0 && table.unmatched() > 0) {
    Warn("no line of " + std::string(line.files.size() > 2 ? "the answer files" : InputName(line.files[1])) +
         " matched a label of " + InputName(svyPath) + " with labels " +
         (switches.justifyLabels ? "justified" : "not justified") +
         " (as ASKWRITE.CFG says): is it this questionnaire's answer file, written with the same switch?");
    return 1;
  }
  return 0;
}
