/*
 * Turns key scripts into key presses and plays them back to a program through the console
 * interface, recording what the program does. Script text passes through ParseKeyScript into two
 * parallel lists, the keys and their waits, and AddKeys appends both to the console's own. One
 * index walks them: KeyAvailable looks at the key it points to, and ReadKey takes that key and
 * moves on. Present leaves a pointer to the screen, which ReadKey hands to the callback and dumps
 * into the error when the keys run out.
 */
#include "terminal/headless_console.h"

#include <array>
#include <charconv>
#include <utility>

#include "terminal/child_process.h"
#include "text/cp437.h"
#include "terminal/keys.h"

namespace {

struct NamedKey {
  std::string_view name;
  KeyPress key;
};

// Each key is a character byte, then a scan code. The array size must match the list: a spare
// entry would have an empty name, and "<>" would match it instead of being refused.
constexpr std::array<NamedKey, 21> kNamedKeys = {{
    {"Enter", {Key::Enter, 0}},
    {"Esc", {Key::Esc, 0}},
    {"Tab", {Key::Tab, 0}},
    {"BS", {Key::Backspace, 0}},
    {"Space", {Key::Space, 0}},
    {"CtrlX", {Key::CtrlX, 0}},
    {"CtrlC", {3, 0}},  // an ordinary key byte; the Ctrl-Break key is <Break>
    {"ShiftTab", {0, Key::ShiftTab}},
    {"F1", {0, Key::F1}},
    {"F3", {0, Key::F3}},
    {"F2", {0, Key::F2}},
    {"Home", {0, Key::Home}},
    {"Up", {0, Key::Up}},
    {"PgUp", {0, Key::PgUp}},
    {"Left", {0, Key::Left}},
    {"Right", {0, Key::Right}},
    {"End", {0, Key::End}},
    {"Down", {0, Key::Down}},
    {"PgDn", {0, Key::PgDn}},
    {"CtrlPgDn", {0, Key::CtrlPgDn}},
    {"CtrlPgUp", {0, Key::CtrlPgUp}},
}};

// The whole text must be a number from 0 to 255: "12x", "" and "300" all throw. `whole` serves
// only the error message.
int ParseNumber(std::string_view text, std::string_view whole) {
  int value = -1;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 0 || value > 255)
    throw std::invalid_argument("bad key number in script: " + std::string(whole));
  return value;
}

}  // namespace

KeyScript ParseKeyScript(std::string_view script) {
  KeyScript parsed;
  std::vector<KeyPress>& keys = parsed.keys;
  bool waiting = false;  // a <Wait> came since the last key
  const auto push = [&](KeyPress key) {
    keys.push_back(key);
    // The pending wait goes to this key and is cleared, so " <Wait>E" gives the waits false, true.
    // A <Wait> with no key after it is dropped.
    parsed.waitBefore.push_back(std::exchange(waiting, false));
  };
  for (std::size_t i = 0; i < script.size(); ++i) {
    const char c = script[i];
    if (c != '<') {
      push({static_cast<std::uint8_t>(c), 0});
      continue;
    }
    const std::size_t close = script.find('>', i);
    if (close == std::string_view::npos)
      throw std::invalid_argument("unclosed key name in script: " + std::string(script.substr(i)));
    const std::string_view name = script.substr(i + 1, close - i - 1);
    // Leaves i on the '>', which the loop's own step then passes.
    i = close;
    if (name == "Wait") {
      waiting = true;
    } else if (name == "Lt") {
      push({'<', 0});
    } else if (name == "Break") {
      push({0, 0});
    } else if (name.starts_with("Ext:")) {
      push({0, static_cast<std::uint8_t>(ParseNumber(name.substr(4), name))});
    } else if (name.starts_with("Byte:")) {
      push({static_cast<std::uint8_t>(ParseNumber(name.substr(5), name)), 0});
    } else {
      bool found = false;
      for (const NamedKey& k : kNamedKeys)
        if (k.name == name) {
          push(k.key);
          found = true;
          break;
        }
      if (!found) throw std::invalid_argument("unknown key name in script: <" + std::string(name) + ">");
    }
  }
  return parsed;
}

std::vector<KeyPress> ParseKeys(std::string_view script) { return ParseKeyScript(script).keys; }

void HeadlessConsole::AddKeys(std::string_view script) {
  // Parsed in full before anything is appended, so a bad script throws with the queue unchanged.
  const KeyScript parsed = ParseKeyScript(script);
  script_.insert(script_.end(), parsed.keys.begin(), parsed.keys.end());
  waitBefore_.insert(waitBefore_.end(), parsed.waitBefore.begin(), parsed.waitBefore.end());
}

void HeadlessConsole::AddKeys(const std::vector<KeyPress>& keys) {
  script_.insert(script_.end(), keys.begin(), keys.end());
  waitBefore_.insert(waitBefore_.end(), keys.size(), false);
}

// A wait only hides the key from this poll; ReadKey takes it regardless.
bool HeadlessConsole::KeyAvailable() { return next_ < script_.size() && !waitBefore_[next_]; }

void HeadlessConsole::Present(const TextScreen& screen) {
  ++presents;
  // Only the address is kept, so the screen must outlive the key reads that follow.
  shown_ = &screen;
}

// What a key read before any Present reports: a blank screen. Both arms of
// the choice below are lvalues, so the screen is not copied per key.
constexpr TextScreen kBlankScreen{};

KeyRead HeadlessConsole::ReadKey() {
  // Every key read follows a Present, so shown_ is the screen the user sees.
  const TextScreen& screen = shown_ != nullptr ? *shown_ : kBlankScreen;
  // Runs before the checks below, so the callback can still request an end or add keys to a script
  // that has run out.
  if (onKeyRead) onKeyRead(screen);
  // As on the terminal, an end asked for by a signal ends the wait.
  if (endRequested != 0) return {KeyRead::Kind::Closed, {}, endRequested};
  if (next_ >= script_.size())
    throw ScriptExhausted("the key script ran out after " + std::to_string(script_.size()) +
                          " keys; the screen was:\n" + ScreenDump(screen));
  const KeyPress key = script_[next_++];
  KeyRead read;
  // Zero in both fields is how the parser stores <Break>.
  if (key.ch == 0 && key.scan == 0) {
    read.kind = KeyRead::Kind::Break;
  } else {
    read.key = key;
  }
  return read;
}

// Reading the request clears it, so each one is reported once.
bool HeadlessConsole::BreakRequested() { return std::exchange(breakRequested, false); }

bool HeadlessConsole::RunChild(std::string_view program) {
  childrenRun.emplace_back(program);
  if (onRunChild) return onRunChild(program);
  // Without a stand-in the program really runs, started as the terminal
  // starts it, but with input from /dev/null: there is no terminal to hand
  // over.
  ChildOptions options;
  options.inputFromNull = true;
  return RunChildProgram(program, options);
}

void HeadlessConsole::Terminate(int exitCode, EndKind kind, std::string_view message, const TextScreen& screen) {
  // Copied before the throw, since unwinding may destroy the caller's screen.
  finalScreen = screen;
  RunEndCleanup();
  throw ProgramEnded{exitCode, kind, std::string(message)};
}

// Both columns are inclusive, and the result holds raw code page 437 bytes. Note that At takes the
// column first.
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
    out += Cp437ToUtf8(RowText(screen, row));
    out += '\n';
  }
  return out;
}
