// Measures the terminal backend through the probe program on a pty:
// the bytes of the first frame, of a one-cell change and of a full repaint,
// and how long a bare Esc takes to arrive compared with a plain key.
// Usage: askwrite_terminal_bench path/to/askwrite_terminal_probe

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "terminal_session.h"

namespace {

const std::string kMark = "\x1b]9999;mark\x07";

// Sends the key and returns the bytes of the update it caused and the time
// until the update was complete, or -1 bytes when it did not come.
struct Update {
  long bytes = -1;
  double ms = 0;
};

Update Measure(TerminalSession& s, const std::string& key) {
  const std::size_t from = s.output().size();
  const auto start = std::chrono::steady_clock::now();
  s.Send(key);
  if (!s.WaitForRaw(kMark, from)) return {};
  const auto end = std::chrono::steady_clock::now();
  return {static_cast<long>(s.output().find(kMark, from) - from),
          std::chrono::duration<double, std::milli>(end - start).count()};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s path/to/askwrite_terminal_probe\n", argv[0]);
    return 2;
  }
  struct Setup {
    const char* term;
    const char* escDelay;  // ESCDELAY from the environment, or null
  };
  for (const Setup& setup :
       {Setup{"xterm-256color", nullptr}, Setup{"xterm", nullptr}, Setup{"xterm-256color", "100"}}) {
    const char* term = setup.term;
    SessionOptions options;
    options.term = term;
    if (setup.escDelay) options.env = {{"ESCDELAY", setup.escDelay}};
    options.writeConfig = false;
    TerminalSession s(std::filesystem::absolute(argv[1]).string(), options);
    if (!s.WaitForRaw(kMark, 0)) {
      std::fprintf(stderr, "no first frame:\n%s\n", s.Dump().c_str());
      return 1;
    }
    const long first = static_cast<long>(s.output().find(kMark));
    constexpr int kRounds = 20;
    long oneCell = 0, full = 0;
    double escMs = 0, keyMs = 0;
    for (int i = 0; i < kRounds; ++i) {
      const Update o = Measure(s, "o");
      const Update f = Measure(s, "f");
      const Update esc = Measure(s, "\x1b");
      const Update x = Measure(s, "x");
      if (o.bytes < 0 || f.bytes < 0 || esc.bytes < 0 || x.bytes < 0) {
        std::fprintf(stderr, "an update did not come\n");
        return 1;
      }
      oneCell += o.bytes;
      full += f.bytes;
      escMs += esc.ms;
      keyMs += x.ms;
    }
    s.Send("\x03");
    s.WaitExit();
    std::printf(
        "%s%s%s: first frame %ld bytes, one-cell change %.1f bytes, full repaint %.1f bytes, "
        "bare Esc %.1f ms, plain key %.1f ms\n",
        term, setup.escDelay ? " ESCDELAY=" : "", setup.escDelay ? setup.escDelay : "", first,
        static_cast<double>(oneCell) / kRounds, static_cast<double>(full) / kRounds, escMs / kRounds, keyMs / kRounds);
  }
}
