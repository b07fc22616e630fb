/*
 * Keeps one cleanup function and runs it at most once each time it is set.
 */
#include "terminal/console.h"

#include <csignal>

namespace {
EndCleanup endCleanup = nullptr;
volatile sig_atomic_t endCleanupDone = 0;
}  // namespace

void SetEndCleanup(EndCleanup cleanup) {
  endCleanup = cleanup;
  endCleanupDone = 0;
}

void RunEndCleanup() {
  if (endCleanupDone) return;
  // Set before the call, so a signal during the cleanup doesn't repeat it.
  endCleanupDone = 1;
  if (endCleanup != nullptr) endCleanup();
}
