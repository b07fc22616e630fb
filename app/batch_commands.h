#pragma once
// Program layer (app/): may include program, screens, text-screen, terminal and core headers.
// The command line's uses that need no terminal: the script of a .SVY file,
// and the board's answer file as CSV. Each returns the exit status: 0 done,
// 1 a file that couldn't be read or written (named, with the reason, on
// standard error).

#include <functional>
#include <string>
#include <string_view>

#include "app/command_line.h"
#include "questionnaire/answer_file.h"
#include "questionnaire/questionnaire.h"
#include "questionnaire/questionnaire_extension.h"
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
// The same with the NAME.SVX beside a named file (one that can't be used is
// reported, followed by withoutSidecar, what that means for the caller, by
// default for a script; and e stays empty).
bool LoadForScript(const std::string& path, const ScriptSwitches& switches, Questionnaire& q, QuestionnaireExtension& e,
                   std::string_view withoutSidecar = {});

// One answer file through the reader, read as a stream; after each piece
// drain takes the rows and reports so far (false: stop, after saying why).
// False when the file can't be read (said on standard error) or drain
// stopped; what was read of it is then not finished.
bool ReadAnswerFile(const std::string& path, AnswerCsv& reader, std::string& rows, std::string& reports,
                    const std::function<bool()>& drain);

// When the answer files held entries but not one line matched a label,
// most likely they were written with the other justification or are
// another questionnaire's: says so on standard error and returns true.
bool SaidNoLineMatched(const CommandLine& line, const AnswerCsv& reader, const ScriptSwitches& switches);

// The switches of ASKWRITE.CFG in the current directory, or the defaults
// when there is none. A file that is there but can't be used gives the
// defaults too, with warning saying why (empty otherwise).
ScriptSwitches SwitchesFromConfigFile(std::string& warning);
// True when the current directory has no ASKWRITE.CFG (the switches are
// the defaults). SwitchesSource says where the switches come from, for a
// message: "ASKWRITE.CFG's switches", or "the default switches (no
// ASKWRITE.CFG here)".
bool ConfigFileMissing();
std::string SwitchesSource();
