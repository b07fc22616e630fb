#pragma once
// A program running on a pseudo-terminal, watched through libvterm: what a
// real terminal would show, cell by cell, with its colours. The emulator's
// answers to terminal queries go back to the program.
//
// Every wait is on a condition with a deadline; nothing sleeps for a fixed
// time. An EIO on the pty means the program has exited.

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

struct SessionOptions {
  int rows = 25;
  int cols = 80;
  std::string term = "xterm-256color";
  std::string lang = "C.UTF-8";
  // Extra environment for the program (ESCDELAY and the like).
  std::vector<std::pair<std::string, std::string>> env;
  // Writes a valid ASKWRITE.CFG into the scratch directory, so no
  // first-run screens appear.
  bool writeConfig = true;
  // The terminal's answer to the version query (ESC [ > 0 q), as xterm
  // gives it ("XTerm(390)"): sent once, when the program asks; empty: no
  // answer, as urxvt and GNU screen give none.
  std::string versionAnswer;
};

// The colour of a cell: an index into the 256-colour palette, or -1 for the
// terminal's default.
struct CellColours {
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
};

class TerminalSession {
 public:
  TerminalSession(const std::string& program, const SessionOptions& options = {});
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Types bytes as the terminal would send them.
  void Send(std::string_view bytes);
  // Reads the program's output until the condition holds or the deadline
  // passes; returns whether it holds.
  bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 5000);
  bool WaitForText(int row, int col, std::string_view utf8, int timeoutMs = 5000);
  // Reads until the output holds the byte string (after `from` bytes).
  bool WaitForRaw(std::string_view bytes, std::size_t from, int timeoutMs = 5000);
  // Reads until the program has closed the terminal and returns its exit
  // code, or 128 + the signal that ended it; -1 on timeout.
  int WaitExit(int timeoutMs = 5000);

  // Cells are 1-based, as the program addresses them. Text is UTF-8.
  std::string Text(int row, int col, int length) const;
  std::string RowText(int row) const;  // right-trimmed
  CellColours Colours(int row, int col) const;
  std::string Dump() const;

  bool altScreen() const { return altScreen_; }
  bool cursorVisible() const { return cursorVisible_; }
  int cursorShape() const { return cursorShape_; }
  // 1-based row and column of the terminal's cursor.
  std::pair<int, int> cursorPosition() const;
  bool exited() const { return exited_; }
  pid_t pid() const { return pid_; }
  const std::string& output() const { return output_; }  // every byte received
  const std::filesystem::path& dir() const { return dir_; }
  // The terminal's side of the pty; its modes are the program's terminal's
  // modes (tcgetattr), also after the program has exited. -1 after HangUp.
  int masterFd() const { return master_; }

  void Resize(int rows, int cols);
  // Closes the terminal's side, as when the terminal window goes away, and
  // returns the program's exit code as WaitExit does.
  int HangUp();

 private:
  void Pump(int timeoutMs);

 public:
  // For the emulator's callbacks.
  void NoteTermProp(int prop, bool flag, int number);
  void AnswerTerminalQuery(const char* bytes, std::size_t length);

 private:
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int master_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  bool reaped_ = false;
  int exitStatus_ = -1;
  bool altScreen_ = false;
  bool cursorVisible_ = true;
  int cursorShape_ = 0;
  int rows_, cols_;
  std::string output_;
  std::filesystem::path dir_;
  std::string versionAnswer_;
  bool versionAnswered_ = false;
};

// A directory of the test's own under the temporary directory, removed with
// everything in it when the test is done: a drive C for the sessions, and the
// place of wrapper scripts. `prefix` names the suite in the directory's name.
struct OwnDir {
  std::filesystem::path path;
  explicit OwnDir(std::string_view prefix = "askwrite-e2e");
  ~OwnDir();
  OwnDir(const OwnDir&) = delete;
  OwnDir& operator=(const OwnDir&) = delete;
};
