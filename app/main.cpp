// askwrite: designs questionnaires for RemoteAccess and QuickBBS boards.
// Without arguments it is the full-screen program; its settings live in
// ASKWRITE.CFG in the current directory. The options that make scripts and
// tables from files need no terminal.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/batch_commands.h"
#include "app/command_line.h"
#include "app/script_commands.h"
#include "app/start_up.h"
#include "files/file_commit.h"
#include "terminal/terminal_console.h"

namespace {

// Standard output that can't take the text (a closed pipe, a full disk) is
// a failure, not a silent success.
int PrintToStdout(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "askwrite: standard output: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const CommandLine line = ApplyBoardVariable(ParseCommandLine(argc, argv), std::getenv("ASKWRITE_BOARD"));
  // One clean-up for every command that writes (--script, --import, Save,
  // ASKWRITE.CFG, ASKWRITE.RCV), installed before any of them runs: every
  // way out that skips main undoes a commit under way, or leaves it whole
  // past its last rename. The full-screen program's terminal installs its
  // own handlers, which run it as the end clean-up.
  SetEndCleanup(RemoveLiveTemporaries);
  if (line.command != Command::Interactive) EndCommitsOnSignals();
  switch (line.command) {
    case Command::Help:
      return PrintToStdout(UsageText());
    case Command::Version:
      return PrintToStdout(VersionText());
    case Command::UsageError:
      std::fprintf(stderr, "askwrite: %s\nTry 'askwrite --help' for more information.\n", line.error.c_str());
      return kUsageExit;
    case Command::Script:
      return RunScriptCommand(line);
    case Command::Answers:
      return RunAnswersCommand(line);
    case Command::Check:
      return RunCheckCommand(line);
    case Command::Import:
      return RunImportCommand(line);
    case Command::Report:
      return RunReportCommand(line);
    case Command::Interactive:
      break;
  }
  std::string error;
  std::unique_ptr<Console> console = OpenTerminalConsole(error);
  if (!console) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  Run run(*console);
  run.board = line.board;
  if (line.files.empty()) RunAskwrite(run);
  RunAskwriteLoading(run, line.files.front());
}
