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

// One answer file through the tally, read as a stream. False when it can't
// be read (said on standard error).
bool TallyFile(const std::string& path, AnswerCsv& reader) {
  Result<InputStream> opened = OpenInputStream(path);
  if (!opened) {
    Warn(InputName(path) + ": " + opened.error().text);
    return false;
  }
  InputStream& in = *opened;
  reader.NextFile(InputName(path));
  std::string unused, reports;
  reader.Feed(in.first, unused, reports);
  std::vector<char> buffer(1 << 20);
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(in.fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Warn(InputName(path) + ": " + std::strerror(errno));
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    reader.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)), unused, reports);
    if (!reports.empty()) WriteLineReports(reports);
  }
  CloseInputStream(in);
  if (ok) reader.Finish(unused, reports);
  if (!reports.empty()) WriteLineReports(reports);
  return ok;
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
  if (::isatty(STDOUT_FILENO) && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
    return size.ws_col;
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
  Questionnaire q;
  if (!LoadForScript(svyPath, switches, q)) return 1;

  AnswerTally tally(ReportInputFrom(q, switches));
  AnswerCsv reader(tally.Columns(), {});
  reader.SendEntriesTo(&tally);
  for (std::size_t i = 1; i < line.files.size(); ++i)
    if (!TallyFile(line.files[i], reader)) return 1;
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
  // Entries and not one line matched: most likely the labels were written
  // with the other justification, or it is another questionnaire's file.
  if (reader.rows() > 0 && reader.answers() == 0 && reader.unmatched() > 0) {
    Warn("no line of " + std::string(line.files.size() > 2 ? "the answer files" : InputName(line.files[1])) +
         " matched a label of " + InputName(svyPath) + " with labels " +
         (switches.justifyLabels ? "justified" : "not justified") +
         " (as ASKWRITE.CFG says): is it this questionnaire's answer file, written with the same switch?");
    return 1;
  }
  return 0;
}
