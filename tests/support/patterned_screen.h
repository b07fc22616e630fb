#pragma once
// The fixture of the screen layer's tests: a text screen on the headless
// console, as a new run starts it, with a pattern ('x' in attribute 7) under
// everything, so that a write outside the window shows. Header only; needs
// nothing above the screen layer.

#include <gtest/gtest.h>

#include "textscreen/text_screen.h"
#include "terminal/headless_console.h"

struct PatternedScreenTest : ::testing::Test {
  HeadlessConsole console;
  DosScreen screen{console};
  void SetUp() override {
    static_cast<TextScreen&>(screen) = DosScreen(console);
    for (auto& row : screen.cells)
      for (Cell& c : row) c = Cell{'x', 7};
  }
};
