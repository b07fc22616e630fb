// --report: the answer files tallied per question and over time, in the
// terminal's width, or as a page or JSON.

#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/batch_commands.h"
#include "files/file_commit.h"
#include "files/input_stream.h"
#include "files/regular_file.h"
#include "questionnaire/answer_file.h"
#include "report/answer_tally.h"
#include "report/report_formats.h"
#include "report/report_input.h"
#include "text/visible_text.h"

namespace {

// A message on standard error, control bytes shown as \xNN.
void Warn(const std::string& text) { std::fprintf(stderr, "askwrite: %s\n", VisibleControls(text).c_str()); }

// The reader's reports ("FILE:LINE: line ...") as the program's own
// messages, control bytes shown as \xNN.
void WriteLineReports(std::string& reports) {
  std::string shown;
  std::size_t start = 0;
  while (start < reports.size()) {
    std::size_t end = reports.find('\n', start);
    if (end == std::string::npos) end = reports.size();
    shown += "askwrite: ";
    shown += VisibleControls(std::string_view(reports).substr(start, end - start));
    shown += '\n';
    start = end + 1;
  }
  std::fwrite(shown.data(), 1, shown.size(), stderr);
  reports.clear();
}

// The columns the text report fits: COLUMNS when set to a number, else
// the terminal's when standard output is one, else 80.
int ReportWidth() {
  if (const char* columns = std::getenv("COLUMNS"); columns != nullptr && *columns != '\0') {
    char* end = nullptr;
    const long n = std::strtol(columns, &end, 10);
    if (*end == '\0' && n > 0 && n < 10000) return static_cast<int>(n);
  }
  winsize size{};
  if (::isatty(STDOUT_FILENO) && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

bool LocaleIsUtf8() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// The form: --format, else what -o's name ends with, else text.
std::string ReportFormat(const CommandLine& line) {
  if (!line.format.empty()) return line.format;
  std::string lower;
  for (const char c : line.outputPath) lower.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c));
  if (lower.ends_with(".html") || lower.ends_with(".htm")) return "html";
  if (lower.ends_with(".json")) return "json";
  return "text";
}

}  // namespace

int RunReportCommand(const CommandLine& line) {
  const std::string& svyPath = line.files[0];
  std::string warning;
  const ScriptSwitches switches = SwitchesFromConfigFile(warning);
  if (!warning.empty()) Warn(warning);
  // A report written over one of its inputs would lose the callers'
  // answers (or the definition): refused before anything is read.
  if (!line.outputPath.empty() && line.outputPath != "-") {
    for (const std::string& input : line.files) {
      if (IsSameFile(input, line.outputPath)) {
        Warn(line.outputPath + ": is the input " + InputName(input) + "; nothing was written");
        return 1;
      }
    }
  }
  Questionnaire q;
  QuestionnaireExtension e;  // the kinds and options of NAME.SVX beside it
  if (!LoadForScript(svyPath, switches, q, e, "the report counts every question as free text")) return 1;

  AnswerTally tally(ReportInputFrom(q, e, switches));
  AnswerCsv reader(tally.Columns(), {});
  reader.SendEntriesTo(&tally);
  std::string unusedRows, reports;  // entries go to the tally, not into rows
  const auto drain = [&reports] {
    if (!reports.empty()) WriteLineReports(reports);
    return true;
  };
  for (std::size_t i = 1; i < line.files.size(); ++i) {
    const bool read = ReadAnswerFile(line.files[i], reader, unusedRows, reports, drain);
    drain();
    if (!read) return 1;
  }
  const AnswerReport report = tally.Report(reader.reportCount());

  const std::string format = ReportFormat(line);
  std::string bytes;
  if (format == "html") {
    bytes = HtmlReport(report);
  } else if (format == "json") {
    bytes = JsonReport(report);
  } else {
    TextReportOptions options;
    options.width = ReportWidth();
    options.utf8 = LocaleIsUtf8();
    bytes = TextReport(report, options);
  }
  if (line.outputPath.empty() || line.outputPath == "-") {
    if (const int error = WriteAll(STDOUT_FILENO, bytes)) {
      Warn(std::string("standard output: ") + std::strerror(error));
      return 1;
    }
  } else {
    FileToWrite file;
    file.hostPath = line.outputPath;
    file.bytes = std::move(bytes);
    const CommitResult result = CommitFiles({file});
    for (const std::string& said : result.recovered) Warn(said);
    if (!result.ok()) {
      Warn(result.message);
      return 1;
    }
  }
  if (SaidNoLineMatched(line, reader, switches)) return 1;
  return 0;
}
