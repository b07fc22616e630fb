#include "app/batch_commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "config/file_commit.h"
#include "config/regular_file.h"
#include "config/visible_text.h"
#include "questionnaire/answer_file.h"
#include "questionnaire/definition_file.h"
#include "questionnaire/questionnaire.h"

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
bool LoadForScript(const std::string& path, const ScriptSwitches& switches, Questionnaire& q) {
  std::string error;
  if (!ReadDefinitionFile(path, q, error)) {
    Warn(error);
    return false;
  }
  q.questionLimit = switches.askBeforeSaving ? 19 : 20;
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
  for (const std::string& said : RecoverCommits(line.files)) Warn(said);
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
    if (!LoadForScript(path, switches, q)) return 1;
    FileToWrite file;
    file.bytes = ScriptBytes(q, switches);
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

  if (line.outputDir.empty() && line.outputPath.empty()) {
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
  if (!line.outputDir.empty())
    for (const FileToWrite& file : files) std::printf("askwrite: wrote %s\n", VisibleControls(file.hostPath).c_str());
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int RunAnswersCommand(const CommandLine& line) {
  const std::string& svyPath = line.files[0];
  const std::string& answerPath = line.files[1];
  std::string warning;
  const ScriptSwitches switches = SwitchesFromConfigFile(warning);
  if (!warning.empty()) Warn(warning);
  Questionnaire q;
  if (!LoadForScript(svyPath, switches, q)) return 1;
  if (!AnswerCsvConversionError().empty()) {
    Warn(AnswerCsvConversionError());
    return 1;
  }

  std::vector<AnswerColumn> columns;
  for (int slot = 1; slot <= q.questionLimit; ++slot) {
    const Question& question = q.Slot(slot);
    if (!IsComplete(question)) continue;
    std::string label = ScriptLabel(question, switches);
    columns.push_back({label, TrimBlanks(label)});
  }

  const bool fromStdin = answerPath == "-";
  const std::string shownName = fromStdin ? "standard input" : answerPath;
  const int in = fromStdin ? STDIN_FILENO : ::open(answerPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    Warn(answerPath + ": " + std::strerror(errno));
    return 1;
  }

  AnswerCsv table(std::move(columns), shownName);
  std::string out, reports;
  constexpr std::size_t kFlushAt = 1 << 16;
  out.reserve(2 * kFlushAt);
  table.Header(out);
  std::vector<char> buffer(1 << 16);
  int status = 0;
  auto flush = [&](bool all) {
    if (!reports.empty()) WriteReports(reports);
    if (out.size() >= kFlushAt || (all && !out.empty())) {
      if (const int error = WriteAll(STDOUT_FILENO, out)) {
        Warn(std::string("standard output: ") + std::strerror(error));
        return false;
      }
      out.clear();
    }
    return true;
  };
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      Warn(shownName + ": " + std::strerror(errno));
      status = 1;
      break;
    }
    if (n == 0) break;
    table.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)), out, reports);
    if (!flush(false)) {
      status = 1;
      break;
    }
  }
  if (!fromStdin) ::close(in);
  if (status == 0) {
    table.Finish(out, reports);
    if (!flush(true)) status = 1;
    // Entries whose every line was reported: most likely the labels were
    // written with the other justification, or it is another
    // questionnaire's file. Say so once instead of leaving the sysop with
    // a column of empty cells.
    if (status == 0 && table.rows() > 0 && table.answers() == 0 && table.reportCount() > 0)
      Warn("no line of " + shownName + " matched a label of " + svyPath + " with labels " +
           (switches.justifyLabels ? "justified" : "not justified") +
           " (as ASKWRITE.CFG says): is it this questionnaire's answer file, written with the same switch?");
  } else if (!reports.empty()) {
    // What was read before the failure is not finished; only the reports go out.
    WriteReports(reports);
  }
  return status;
}
