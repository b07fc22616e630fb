#include "terminal/console.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {
EndCleanup endCleanup = nullptr;
volatile sig_atomic_t endCleanupDone = 0;
}  // namespace

void SetEndCleanup(EndCleanup cleanup) {
  endCleanup = cleanup;
  endCleanupDone = 0;
}

EndCleanup CurrentEndCleanup() { return endCleanup; }

void RunEndCleanup() {
  if (endCleanupDone) return;
  endCleanupDone = 1;
  if (endCleanup != nullptr) endCleanup();
}

namespace {
Console* installedConsole = nullptr;
}  // namespace

void UseConsole(Console* console) { installedConsole = console; }

Console& CurrentConsole() {
  if (installedConsole == nullptr) {
    std::fputs("askwrite: no console installed\n", stderr);
    std::abort();
  }
  return *installedConsole;
}

