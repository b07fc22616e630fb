#pragma once
// Terminal layer (terminal/): may include terminal and core headers.

// How the program ended; the console uses it to choose what it prints after
// giving the terminal back.
enum class EndKind {
  Normal,      // the exit screen: its closing lines stay above the prompt
  Break,       // Ctrl-Break: "^C"
  Fatal,       // a fatal error: the message goes to standard error
  InputEnded,  // the terminal went away, or a signal asked us to stop
};
