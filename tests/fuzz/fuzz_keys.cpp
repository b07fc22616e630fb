// Drives the whole program on the headless backend with a random key stream.
// Each input byte is a key; a 0 byte and the byte after it are an extended
// key (0, 0 is Ctrl-Break). Whatever the keys, the run must end through a
// defined way out -- the exit screen, Ctrl-Break, a reported error, or the
// script running out -- with the window inside the screen at every key, and
// without writing anything outside its scratch directory (fuzz_scratch.h).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/start_up.h"
#include "files/file_commit.h"
#include "fuzz/fuzz_scratch.h"
#include "terminal/headless_console.h"

namespace {

constexpr std::size_t kMaxKeys = 2000;

// A valid configuration with both prefixes empty, so every file the run
// writes lands in the scratch directory.
void WriteConfig() {
  std::string record(86, '\0');
  record[82] = 1;  // answer markoffs
  record[84] = 1;  // justified labels
  std::ofstream("ASKWRITE.CFG", std::ios::binary).write(record.data(), 86);
}

void CheckScreen(const TextScreen& s) {
  const bool ok = s.windowLeft >= 1 && s.windowLeft <= s.windowRight && s.windowRight <= 80 && s.windowTop >= 1 &&
                  s.windowTop <= s.windowBottom && s.windowBottom <= 25 && s.cursorCol >= s.windowLeft &&
                  s.cursorCol <= s.windowRight && s.cursorRow >= s.windowTop && s.cursorRow <= s.windowBottom;
  if (!ok) {
    std::fprintf(stderr, "window invariant broken: %d-%d x %d-%d, cursor %d,%d\n", s.windowLeft, s.windowRight,
                 s.windowTop, s.windowBottom, s.cursorCol, s.cursorRow);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<KeyPress> keys;
  for (std::size_t i = 0; i < size && keys.size() < kMaxKeys; ++i) {
    if (data[i] == 0) {
      const std::uint8_t scan = i + 1 < size ? data[++i] : 0;
      keys.push_back({0, scan});
    } else {
      keys.push_back({data[i], 0});
    }
  }
  // libFuzzer reads its corpus by relative paths; the run works in the
  // scratch directory and goes back afterwards.
  static fuzz_scratch::Scratch scratch("keys");
  scratch.Enter();
  WriteConfig();

  HeadlessConsole console(keys);
  console.onKeyRead = CheckScreen;
  console.onRunChild = [](std::string_view) { return true; };  // no real shell
  SetEndCleanup(RemoveLiveTemporaries);
  Run run(console);
  try {
    RunAskwrite(run);
  } catch (const ProgramEnded& end) {
    if (end.kind != EndKind::Normal && end.kind != EndKind::Break && end.kind != EndKind::Fatal) std::abort();
  } catch (const ScriptExhausted&) {
  }
  scratch.Leave();
  return 0;
}
