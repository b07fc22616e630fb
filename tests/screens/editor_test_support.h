#pragma once
// Small helpers shared by the editing-screen tests.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "textscreen/drawing.h"
#include "support/headless_run.h"

// Runs one screen on the run, which should be a new one. `setUp` runs
// first, so a case can load the questionnaire or settings it needs. The
// keys must leave the screen.
inline void RunEditorScreen(HeadlessRun& run, std::string_view keys, const std::function<void(Run&)>& screen,
                            const std::function<void(Run&)>& setUp = {}) {
  if (setUp) setUp(run);
  RunScreenHeadless(run, keys, [&] {
    SetWindow(run.screen, 1, 1, 80, 24);
    screen(run);
  });
}
inline void RunEditorScreen(HeadlessRun& run, std::string_view keys, const std::function<void(Run&)>& screen,
                            const std::function<void()>& setUp) {
  RunEditorScreen(run, keys, screen, [&](Run&) { setUp(); });
}

// Opens the screen again on the same run, recorded afresh: it starts from
// what the first opening left in the run. Returns the run.
inline HeadlessRun& ReopenScreen(HeadlessRun& run, std::string_view keys, const std::function<void(Run&)>& screen) {
  run.screens.clear();
  RunScreenHeadless(run, keys, screen);
  return run;
}

// The screen when the last key of the script was about to be read: for a
// script that ends with the Esc leaving the screen, the screen's last state.
inline const TextScreen& BeforeLastKey(const HeadlessRun& run) { return run.screens.at(run.screens.size() - 2); }

inline std::uint8_t Attr(int fore, int back) { return static_cast<std::uint8_t>(fore + 16 * back); }
