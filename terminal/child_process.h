#pragma once
// Terminal layer (terminal/): may include terminal and core headers.
// Starting the command interpreter (or any program) as a child, the same
// way for both backends: found on PATH when the name has no slash, with no
// arguments, every signal at its default and none blocked, and waited for.

#include <string_view>

struct ChildOptions {
  // Standard input from /dev/null instead of the parent's (the headless
  // backend has no terminal to hand over).
  bool inputFromNull = false;
};

// Runs the program and waits until it ends. While it runs, the parent
// ignores SIGINT and SIGQUIT, which the terminal sends to both. Returns
// false when it could not be started.
bool RunChildProgram(std::string_view program, const ChildOptions& options = {});
