/*
 * Carries out the two commands that take a questionnaire script as input. RunCheckCommand wraps
 * CheckScripts, which hands findings and read errors to callbacks and boils them down to an exit
 * status. RunImportCommand turns one script into a definition record, reports what was lost or
 * differs, and then writes the record to standard output or commits it to disk with its sidecar.
 * Messages go to standard error, leaving standard output for findings or the definition's bytes.
 */
#include "app/script_commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/batch_commands.h"
#include "files/file_commit.h"
#include "files/input_stream.h"
#include "text/visible_text.h"
#include "files/regular_file.h"
#include "questionnaire/definition_file.h"
#include "questionnaire/sidecar_file.h"
#include "script/script_import.h"

namespace {

// Control bytes in file names or script text are made visible first, so they can't act on the
// terminal.
void Warn(const std::string& text) { std::fprintf(stderr, "askwrite: %s\n", VisibleControls(text).c_str()); }

}  // namespace

int CheckScripts(const std::vector<std::string>& paths, BoardSet boards,
                 const std::function<void(std::string_view path, const ScriptFinding&)>& onFinding,
                 const std::function<void(const std::string& message)>& onError) {
  if (paths.empty()) {
    onError("--check needs at least one script file (askwrite --check FILE.Q-A ...)");
    return 2;
  }
  // Only ever raised to 1, never lowered, so one bad script decides the result even when later
  // ones pass.
  int status = 0;
  for (const std::string& path : paths) {
    const Result<> read = CheckScriptFile(path, boards, [&](const ScriptFinding& finding) {
      // Findings of a lesser severity are passed on too, but leave the status alone.
      if (finding.severity == FindingSeverity::Error) status = 1;
      onFinding(path, finding);
    });
    if (!read) {
      onError(InputName(path) + ": " + read.error().text);
      status = 1;
    }
  }
  return status;
}

int RunCheckCommand(const CommandLine& line) {
  bool written = true;
  const int status = CheckScripts(
      line.files, line.boards,
      [&written](std::string_view path, const ScriptFinding& finding) {
        const std::string text = FormatFinding(VisibleControls(InputName(std::string(path))), finding) + "\n";
        // Once a write falls short, written stays false and the && skips further output, though
        // the remaining scripts are still checked.
        written = written && std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
      },
      [](const std::string& message) { Warn(message); });
  // Buffered text may fail only when flushed, so the flush is tested too. Lost output gives 1 even
  // if the scripts had no errors.
  if (!written || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "askwrite: standard output: %s\n", std::strerror(errno));
    return 1;
  }
  return status;
}

int RunImportCommand(const CommandLine& line) {
  const std::string& path = line.files.front();
  std::string warning;
  const ScriptSwitches configured = SwitchesFromConfigFile(warning);
  if (!warning.empty()) Warn(warning);
  const std::string shown = InputName(path);
  // Reads up to one byte past the limit, so a script of exactly the largest size is accepted while
  // a longer one shows itself by the extra byte.
  const Result<std::string> read = ReadInput(path, kLargestImportedScript + 1);
  if (!read || read->size() > kLargestImportedScript) {
    Warn(shown + ": " + (!read ? read.error().text : "is over 1 MB; a questionnaire script is a few kilobytes"));
    return 1;
  }
  ScriptImport import = ImportScript(*read, configured, line.board);
  import.questionnaire.outputName.Assign(OutputNameFromFileName(path == "-" ? "" : path));
  // Reported before the refusal test, so a refused script still shows which lines were the
  // trouble.
  for (const LineNotKept& lost : import.notKept) Warn(FormatNotKept(shown, lost));
  for (const LineNotKept& kept : import.keptAsWritten) Warn(FormatKept(shown, kept));
  if (!import.ok) {
    Warn(shown + ": " + import.refusal);
    return 1;
  }
  // Save and --script write the script's own lines again for its board.
  if (const std::string note = SlotTwentyNote(import.questionnaire, configured);
      !note.empty() && !import.extension.source.present)
    Warn(shown + ": " + note + " (" + SwitchesSource() + ")");
  if (const std::string differences = SwitchDifferences(import, configured); !differences.empty())
    Warn(shown + ": written with " + differences + "; " + SwitchesSource() + " differ");
  FileToWrite file;
  // This one record supplies both the definition's bytes and the input for SidecarBytes below,
  // which keeps the two files in step.
  const DefinitionRecord record = BuildDefinitionRecordWith(import.questionnaire, import.extension);
  file.bytes = record.Bytes();
  if (line.outputPath == "-" && !import.extension.Empty())
    Warn(shown +
         ": its lines as written, question kinds, conditions and steps go to a NAME.SVX beside the .SVY; "
         "standard output holds only the .SVY");
  // Standard output can carry just one file, so the sidecar's content is announced as left out.
  // This path returns before any file name is built.
  if (line.outputPath == "-") {  // standard output, as --script -o - does
    if (std::fwrite(file.bytes.data(), 1, file.bytes.size(), stdout) != file.bytes.size() || std::fflush(stdout) != 0) {
      Warn(std::string("standard output: ") + std::strerror(errno));
      return 1;
    }
    return 0;
  }
  const std::string name = import.questionnaire.outputName.Str() + ".SVY";
  // An explicit file wins over a directory, and the current directory is the fallback. With the
  // name SURVEY, the directories out and out/ both give out/SURVEY.SVY.
  if (!line.outputPath.empty())
    file.hostPath = line.outputPath;
  else if (!line.outputDir.empty())
    file.hostPath = line.outputDir + (line.outputDir.ends_with('/') ? "" : "/") + name;
  else
    file.hostPath = name;
  // Must come before the commit, which would otherwise replace the script with its own definition.
  if (IsSameFile(path, file.hostPath)) {
    Warn(file.hostPath + ": is the input " + shown + "; nothing was written");
    return 1;
  }
  std::vector<FileToWrite> files = {file};
  // The sidecar beside it, in the same commit.
  const std::string sidecarPath = SidecarPathFor(file.hostPath);
  // An empty extension still writes the sidecar when one exists; otherwise the old one would stay
  // beside a definition it doesn't belong to.
  if (!import.extension.Empty() || SidecarExists(sidecarPath))
    files.push_back({sidecarPath, SidecarBytes(import.extension, record), sidecarPath});
  const CommitResult result = CommitFiles(files);
  // Shown before the result is tested, so these messages appear even when the commit failed.
  for (const std::string& said : result.recovered) Warn(said);
  if (!result.ok()) {
    Warn(result.message);
    return 1;
  }
  // A report for people, on standard error as every command's.
  for (const FileToWrite& written : files) Warn("wrote " + written.hostPath);
  return 0;
}
