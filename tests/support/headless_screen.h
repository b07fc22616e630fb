#pragma once
// Running code on the headless backend with scripted keys, recording the
// screen at every key read. Header only, and nothing above the screen
// layer, so the screen layer's tests can use it; HeadlessRun
// (support/headless_run.h) records a whole run the same way.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "textscreen/text_screen.h"
#include "terminal/headless_console.h"

// What a headless run left behind.
struct HeadlessRecord {
  // screens[i] is the screen as it stood when key i was about to be read;
  // the last entry is the screen when the run ended.
  std::vector<TextScreen> screens;
  std::optional<ProgramEnded> ended;  // set when the program ended
  std::string exhausted;              // set when the script ran out

  const TextScreen& Before(std::size_t key) const { return screens.at(key); }
  const TextScreen& Last() const { return screens.back(); }
};

// Adds the keys to the console and runs body, recording into record. Returns
// when body returns, the program ends or the script runs out.
inline void RunRecorded(HeadlessConsole& console, const DosScreen& screen, HeadlessRecord& record,
                        std::string_view keys, const std::function<void()>& body) {
  console.AddKeys(keys);
  console.onKeyRead = [&record](const TextScreen& shown) { record.screens.push_back(shown); };
  try {
    body();
  } catch (const ProgramEnded& end) {
    record.ended = end;
  } catch (const ScriptExhausted& e) {
    record.exhausted = e.what();
  }
  record.screens.push_back(record.ended ? console.finalScreen : TextScreen(screen));
}

// A text screen on its own headless console, as a new run starts it.
struct HeadlessScreen : HeadlessRecord {
  HeadlessConsole console;
  DosScreen screen{console};
};

inline void RunScreenHeadless(HeadlessScreen& run, std::string_view keys, const std::function<void()>& body) {
  RunRecorded(run.console, run.screen, run, keys, body);
}
