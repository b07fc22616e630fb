#pragma once
// Program layer (app/): may include program, screens, text-screen, terminal and core headers.
// The command line's uses of a .Q-A script: --check (what each board
// misreads) and --import (the .SVY definition file of the questionnaire a
// script holds). Each returns the exit status.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "script/script_check.h"

// Checks each file for the boards named. Each finding goes to onFinding
// with its file; a file that can't be read goes to onError as "FILE:
// reason", and the other files are still checked. Returns 0 when every file
// was read and none has an error (notes may be listed), 1 when any error
// was listed or any file couldn't be read, 2 for no paths.
int CheckScripts(const std::vector<std::string>& paths, BoardSet boards,
                 const std::function<void(std::string_view path, const ScriptFinding&)>& onFinding,
                 const std::function<void(const std::string& message)>& onError);

// --check: findings on standard output, unreadable files on standard error.
int RunCheckCommand(const CommandLine& line);

// --import FILE.Q-A [-o FILE.SVY | -d DIR]: writes the definition file
// through the one commit (NAME.SVY in the current directory without -o or
// -d). The lines not kept and the switches that differ from ASKWRITE.CFG
// go to standard error; 0 when the file was written.
int RunImportCommand(const CommandLine& line);
