#pragma once
// Terminal layer (terminal/): may include terminal and core headers.
// The headless backend: keys come from a script, nothing is shown, and the
// cells can be inspected at every key read. It is a real backend, used by
// the tests and the fuzzers to run whole screens without a terminal.
//
// When the script runs out, the next key read throws ScriptExhausted, so a
// modal loop that was not left as the test expected ends with a clear
// failure instead of hanging. The end of the program (the exit screen, a
// fatal error, Ctrl-Break) throws ProgramEnded.

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/console.h"

struct ScriptExhausted : std::runtime_error {
  explicit ScriptExhausted(const std::string& what) : std::runtime_error(what) {}
};

struct ProgramEnded {
  int exitCode = 0;
  EndKind kind = EndKind::Normal;
  std::string message;
};

// Key scripts in a small notation: plain characters stand for themselves,
// and names in angle brackets for other keys: <Enter> <Esc> <Tab> <BS>
// <Space> <CtrlX> <CtrlC> <ShiftTab> <F1> <F2> <Home> <End> <Up> <Down>
// <Left> <Right> <PgUp> <PgDn> <CtrlPgUp> <CtrlPgDn> <Break>, <Ext:N> for any
// scan code N, <Byte:N> for any character byte N, and <Lt> for "<".
// An unknown name throws std::invalid_argument.
//
// The keys of a script are typed ahead, as a fast typist or a paste over a
// remote link types them: each one is already waiting while the program
// handles the one before (KeyAvailable is true). <Wait> is no key: the user
// waits there until the program asks for the next key before typing on, so
// nothing is waiting at that moment. "Press any key" screens drop a second
// key that was typed ahead; " <Wait>E" reaches the main menu with the E,
// " E" does not.
struct KeyScript {
  std::vector<KeyPress> keys;
  // waitBefore[i]: the user waited for the program to read before typing
  // keys[i]. Same length as keys.
  std::vector<bool> waitBefore;
};
KeyScript ParseKeyScript(std::string_view script);
// The keys alone, without the waits.
std::vector<KeyPress> ParseKeys(std::string_view script);

class HeadlessConsole : public Console {
 public:
  HeadlessConsole() = default;
  // All the keys typed ahead.
  explicit HeadlessConsole(const std::vector<KeyPress>& script) { AddKeys(script); }
  explicit HeadlessConsole(std::string_view script) { AddKeys(script); }

  // More keys at the end of the script; those of a vector are typed ahead.
  void AddKeys(std::string_view script);
  void AddKeys(const std::vector<KeyPress>& keys);

  // Called with the screen at every key read, before the key is taken.
  std::function<void(const TextScreen&)> onKeyRead;
  // Runs in place of a child program; returns whether it "started".
  std::function<bool(std::string_view)> onRunChild;

  std::size_t KeysLeft() const { return script_.size() - next_; }
  std::size_t KeysRead() const { return next_; }

  // What the program did, for the tests to look at.
  int beeps = 0;              // tones started
  unsigned long sleptMs = 0;  // total of all pauses
  int presents = 0;           // frames shown
  std::vector<std::string> childrenRun;
  CursorShape cursorShape = kEditCursorColour;
  std::uint8_t videoMode = 3;
  CursorShape initialCursorShape = kEditCursorColour;
  // A Ctrl-Break that arrives outside a key read, as a signal would.
  bool breakRequested = false;
  // An end asked for by a signal (the exit code), as SIGTERM would.
  int endRequested = 0;

  void Present(const TextScreen& screen) override;
  KeyRead ReadKey() override;
  // A key is waiting when the script has one left that the user typed
  // without waiting for this read.
  bool KeyAvailable() override;
  bool BreakRequested() override;
  int EndRequested() override { return endRequested; }
  CursorShape InitialCursorShape() override { return initialCursorShape; }
  void SetCursorShape(CursorShape shape) override { cursorShape = shape; }
  std::uint8_t VideoMode() override { return videoMode; }
  void ToneOn(unsigned) override { ++beeps; }
  void Sleep(unsigned milliseconds) override { sleptMs += milliseconds; }
  bool RunChild(std::string_view program) override;
  [[noreturn]] void Terminate(int exitCode, EndKind kind, std::string_view message, const TextScreen& screen) override;

  // The screen as it stood when the program ended.
  TextScreen finalScreen{};

 private:
  std::vector<KeyPress> script_;
  std::vector<bool> waitBefore_;       // parallel to script_
  const TextScreen* shown_ = nullptr;  // the screen last presented
  std::size_t next_ = 0;
};

// Reading the cells back, in screen coordinates (1-based).
std::string RowText(const TextScreen& screen, int row, int firstCol = 1, int lastCol = kScreenCols);
std::uint8_t AttrAt(const TextScreen& screen, int col, int row);
std::uint8_t CharAt(const TextScreen& screen, int col, int row);
// The whole screen as 25 lines of text, cp437 bytes shown as UTF-8, for
// snapshots and failure messages.
std::string ScreenDump(const TextScreen& screen);
