#pragma once
// Program layer (app/): may include program, screens, text-screen, terminal and core headers.
// The command line's uses that need no terminal: the script of a .SVY file,
// and the board's answer file as CSV. Each returns the exit status: 0 done,
// 1 a file that couldn't be read or written (named, with the reason, on
// standard error).

#include <string>

#include "app/command_line.h"
#include "questionnaire/questionnaire.h"
#include "script/script_writer.h"

// --script: to standard output, to -o PATH, or NAME.Q-A into -d DIR.
int RunScriptCommand(const CommandLine& line);

// --answers FILE.SVY ANSWERFILE: CSV on standard output, reports on
// standard error. "-" as the answer file is standard input.
int RunAnswersCommand(const CommandLine& line);

// --report FILE.SVY ANSWERFILE...: the tallies as text on standard output,
// or as -o's page or JSON; bad lines reported on standard error.
int RunReportCommand(const CommandLine& line);

// The questionnaire of a .SVY file as Save would see it (questionLimit 19
// while the caller is asked before saving). False after saying why on
// standard error. "-" is standard input.
bool LoadForScript(const std::string& path, const ScriptSwitches& switches, Questionnaire& q);

// The switches of ASKWRITE.CFG in the current directory, or the defaults
// when there is none. A file that is there but can't be used gives the
// defaults too, with warning saying why (empty otherwise).
ScriptSwitches SwitchesFromConfigFile(std::string& warning);
