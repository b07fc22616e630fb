/*
 * Runs the program without a terminal, feeding it keys from a prepared script and keeping what it
 * did for inspection. ParseKeys turns the script text into key presses, AddKeys queues them and
 * ReadKey hands them out one at a time. Running out of keys throws with a dump of the screen, so a
 * run that waits for more input ends instead of hanging. Terminate also leaves by an exception,
 * after saving the last screen, so the caller has to catch ProgramEnded to see how the run
 * finished.
 */
#include "screen/headless_console.h"

#include <array>
#include <charconv>
#include <utility>

#include "screen/child_process.h"
#include "screen/cp437.h"

namespace {

struct NamedKey {
  std::string_view name;
  KeyPress key;
};

// Each pair is a character code and a scan code; extended keys have character 0. The array size
// must match the list: with too few entries the rest would have empty names, and "<>" would then
// be accepted as a key.
constexpr std::array<NamedKey, 20> kNamedKeys = {{
    {"Enter", {13, 0}},    {"Esc", {27, 0}},       {"Tab", {9, 0}},        {"BS", {8, 0}},
    {"Space", {32, 0}},    {"CtrlX", {24, 0}},     {"CtrlC", {3, 0}},      {"ShiftTab", {0, 15}},
    {"F1", {0, 59}},       {"F2", {0, 60}},        {"Home", {0, 71}},      {"Up", {0, 72}},
    {"PgUp", {0, 73}},     {"Left", {0, 75}},      {"Right", {0, 77}},     {"End", {0, 79}},
    {"Down", {0, 80}},     {"PgDn", {0, 81}},      {"CtrlPgDn", {0, 118}}, {"CtrlPgUp", {0, 132}},
}};

int ParseNumber(std::string_view text, std::string_view whole) {
  int value = -1;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing characters such as "12x", and empty text fails in from_chars
  // itself. The range check matters because callers narrow the result to a byte, where 300 would
  // become 44.
  if (ec != std::errc() || end != text.data() + text.size() || value < 0 || value > 255)
    throw std::invalid_argument("bad key number in script: " + std::string(whole));
  return value;
}

}  // namespace

// Text outside angle brackets becomes one key per byte, and a lone '>' is an ordinary key. Names
// are matched exactly, including case, and a malformed script throws instead of returning a
// partial list.
std::vector<KeyPress> ParseKeys(std::string_view script) {
  std::vector<KeyPress> keys;
  for (std::size_t i = 0; i < script.size(); ++i) {
    const char c = script[i];
    if (c != '<') {
      keys.push_back({static_cast<std::uint8_t>(c), 0});
      continue;
    }
    const std::size_t close = script.find('>', i);
    if (close == std::string_view::npos)
      throw std::invalid_argument("unclosed key name in script: " + std::string(script.substr(i)));
    const std::string_view name = script.substr(i + 1, close - i - 1);
    // The loop's own increment then steps past the '>'. In "A<Enter>B", i goes from 1 to 7 and the
    // next pass reads B at 8.
    i = close;
    if (name == "Lt") {
      keys.push_back({'<', 0});
    } else if (name == "Break") {
      // The pair of zeros is the mark that ReadKey reports as a break, so "<Ext:0>" and "<Byte:0>"
      // have the same effect.
      keys.push_back({0, 0});
    } else if (name.starts_with("Ext:")) {
      keys.push_back({0, static_cast<std::uint8_t>(ParseNumber(name.substr(4), name))});
    } else if (name.starts_with("Byte:")) {
      keys.push_back({static_cast<std::uint8_t>(ParseNumber(name.substr(5), name)), 0});
    } else {
      bool found = false;
      for (const NamedKey& k : kNamedKeys)
        if (k.name == name) {
          keys.push_back(k.key);
          found = true;
          break;
        }
      if (!found) throw std::invalid_argument("unknown key name in script: <" + std::string(name) + ">");
    }
  }
  return keys;
}

// Parsing finishes before anything is queued, so a script that throws leaves the existing keys
// unchanged.
void HeadlessConsole::AddKeys(std::string_view script) { AddKeys(ParseKeys(script)); }

void HeadlessConsole::AddKeys(const std::vector<KeyPress>& keys) {
  // New keys go behind those still waiting and next_ is untouched, so keys may be added in the
  // middle of a run.
  script_.insert(script_.end(), keys.begin(), keys.end());
}

void HeadlessConsole::Present(const TextScreen&) { ++presents; }

KeyRead HeadlessConsole::ReadKey() {
  // The hook runs before the check for remaining keys, so it sees the screen at each read and can
  // still add keys when the script is used up.
  if (onKeyRead) onKeyRead(textScreen);
  if (next_ >= script_.size())
    throw ScriptExhausted("the key script ran out after " + std::to_string(script_.size()) +
                          " keys; the screen was:\n" + ScreenDump(textScreen));
  const KeyPress key = script_[next_++];
  KeyRead read;
  if (key.ch == 0 && key.scan == 0) {
    read.kind = KeyRead::Kind::Break;
  } else {
    read.key = key;
  }
  return read;
}

// Reading the request also clears it, so one request is reported once.
bool HeadlessConsole::BreakRequested() { return std::exchange(breakRequested, false); }

bool HeadlessConsole::RunChild(std::string_view program) {
  // Recorded before the hook or the real start, so a program that fails to run is still listed.
  childrenRun.emplace_back(program);
  if (onRunChild) return onRunChild(program);
  // Without a stand-in the program really runs, started as the terminal
  // starts it, but with input from /dev/null: there is no terminal to hand
  // over.
  ChildOptions options;
  options.inputFromNull = true;
  return RunChildProgram(program, options);
}

void HeadlessConsole::Terminate(int exitCode, EndKind kind, std::string_view message,
                                const TextScreen& screen) {
  // Saved before the cleanup and the throw, so the screen can still be examined once the exception
  // has been caught.
  finalScreen = screen;
  RunEndCleanup();
  // The message is copied into a string because the text behind the view may be destroyed while
  // the stack unwinds.
  throw ProgramEnded{exitCode, kind, std::string(message)};
}

// Both columns are included, and the bytes stay in the screen's own code page; a first column
// beyond the last gives an empty text.
std::string RowText(const TextScreen& screen, int row, int firstCol, int lastCol) {
  std::string text;
  for (int col = firstCol; col <= lastCol; ++col) text += static_cast<char>(screen.At(col, row).ch);
  return text;
}

std::uint8_t AttrAt(const TextScreen& screen, int col, int row) { return screen.At(col, row).attr; }

std::uint8_t CharAt(const TextScreen& screen, int col, int row) { return screen.At(col, row).ch; }

std::string ScreenDump(const TextScreen& screen) {
  std::string out;
  for (int row = 1; row <= kScreenRows; ++row) {
    // Converted to UTF-8 so that frames and other glyphs stay readable in the message ReadKey
    // throws.
    out += Cp437ToUtf8(RowText(screen, row));
    out += '\n';
  }
  return out;
}
