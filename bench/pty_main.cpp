// askwrite_bench_pty: a program on a pseudo-terminal (80 x 25, LANG=C.UTF-8,
// a scratch directory with a valid ASKWRITE.CFG), played the benchmark's key
// script; and dialog --msgbox started the same way, for comparison. Prints
// "name value" lines for scripts/bench.sh.
//
//   askwrite_bench_pty run [--term T] -- PROGRAM [ARGS]
//        the whole key script, once; per-key bytes against each key's own
//        lower bound, typed characters on their own
//   askwrite_bench_pty baseline [--term T] -- PROGRAM [ARGS]
//        only the title key and Quit: taken off a run under callgrind or
//        strace, so that start-up and exit don't count as work per key
//   askwrite_bench_pty repaint [--term T] [--answer-version TEXT] -- PROGRAM
//        a full repaint of the main menu; with --answer-version the
//        terminal answers the program's version query (ESC [ > 0 q) with
//        TEXT, as xterm does with "XTerm(390)", and repeats every glyph
//        right, as xterm does
//   --count-writes (run, repaint): under strace, only the write calls to
//        the terminal: per frame for each key, for the title frame, for
//        the repaint
//   askwrite_bench_pty startup N -- PROGRAM   start-up to the title frame
//        against dialog --msgbox, N rounds of one run each, in turn
//   askwrite_bench_pty save -- PROGRAM
//        the 20 slots typed, then Save: the time from its Enter to the
//        program's end, the saving window, its echo and the exit screen
//        on the terminal included
//   askwrite_bench_pty idle SECONDS -- PROGRAM
//        the program waiting on the main menu, traced by strace for that
//        long: its wake-ups a second
//
// PROGRAM may be a wrapper (valgrind, strace) that runs askwrite as itself
// or as its child: waits are judged on the innermost process.
//
// A frame counts as complete when the emulated screen shows the characters
// of the headless run's frame for that key, with the colours and attributes
// that frame's attributes stand for, and the program sleeps in a wait with
// nothing left to read. Every byte the program writes is kept.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "bench_keys.h"
#include "bench_state.h"
#include "frame_cost.h"
#include "support/repeat_expansion.h"
#include "text/cp437.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

[[noreturn]] void Die(const std::string& why) {
  std::fprintf(stderr, "askwrite_bench_pty: %s\n", why.c_str());
  std::exit(1);
}

std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

// Whether the bytes hold a REP (ESC [ digits b).
bool RepeatsIn(const std::string& bytes) {
  for (std::size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9') ++end;
    if (end > at + 2 && end < bytes.size() && bytes[end] == 'b') return true;
  }
  return false;
}

// A program on a pty of its own, seen through libvterm.
class PtyRun {
 public:
  // The terminal's answer to the program's version query; empty: none.
  std::string versionAnswer;
  // traced: stopped once as it exits, for its peak memory and write count
  // (off when strace is to attach to it later).
  PtyRun(const std::vector<std::string>& argv, const std::filesystem::path& dir,
         const std::string& term = "xterm-256color", bool traced = true)
      : traced_(traced) {
    winsize size{};
    size.ws_row = kScreenRows;
    size.ws_col = kScreenCols;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) Die(Errno("openpty"));
    vt_ = vterm_new(kScreenRows, kScreenCols);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    // The emulator's answers to terminal queries go back to the program.
    vterm_output_set_callback(
        vt_,
        [](const char* s, std::size_t len, void* user) {
          static_cast<PtyRun*>(user)->WriteMaster(std::string_view(s, len));
        },
        this);

    start_ = Clock::now();
    pid_ = fork();
    if (pid_ < 0) Die(Errno("fork"));
    if (pid_ == 0) {
      setsid();
      ioctl(slave_, TIOCSCTTY, 0);
      dup2(slave_, 0);
      dup2(slave_, 1);
      dup2(slave_, 2);
      if (slave_ > 2) close(slave_);
      close(master_);
      if (chdir(dir.c_str()) != 0) _exit(126);
      setenv("TERM", term.c_str(), 1);
      setenv("LANG", "C.UTF-8", 1);
      unsetenv("LC_ALL");
      unsetenv("ESCDELAY");
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
    // Traced only to stop it once as it exits, when its peak memory and
    // write count can still be read: wait4's ru_maxrss would also count
    // the copy of this process that the child was before its exec.
    if (traced_ && ptrace(PTRACE_SEIZE, pid_, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT)) != 0)
      Die(Errno("ptrace"));
    // The slave stays open here so that its input queue can be watched.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }

  ~PtyRun() {
    if (!reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    vterm_free(vt_);
    close(master_);
    close(slave_);
  }

  void WriteMaster(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = write(master_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) {
        Pump(1);
        continue;
      }
      if (n < 0) Die(Errno("write to the pty"));
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  // Reads what the program wrote, waiting up to timeoutMs for the first
  // byte. Returns whether anything came.
  bool Pump(int timeoutMs) {
    ServiceChild();
    bool any = false;
    pollfd pfd{master_, POLLIN, 0};
    while (poll(&pfd, 1, any ? 0 : timeoutMs) > 0 && (pfd.revents & POLLIN)) {
      char buffer[8192];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      lastByte_ = Clock::now();
      output_.append(buffer, static_cast<std::size_t>(n));
      // REP written out first: libvterm 0.1.4 gets it wrong, and a
      // terminal that answers the version query repeats right.
      const std::string shown = repeats_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
      vterm_input_write(vt_, shown.data(), shown.size());
      if (!versionAnswer.empty() && !versionAnswered_ && output_.find("\x1b[>0q") != std::string::npos) {
        versionAnswered_ = true;
        WriteMaster("\x1bP>|" + versionAnswer + "\x1b\\");
      }
      any = true;
    }
    return any;
  }

  // The program sleeps in a wait (read, poll or select) with its input
  // read, so it has finished with every key sent so far.
  bool Idle() {
    int queued = 0;
    if (ioctl(slave_, FIONREAD, &queued) != 0 || queued != 0) return false;
    const pid_t pid = InnermostPid();
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t paren = line.rfind(')');
    if (paren == std::string::npos || paren + 2 >= line.size() || line[paren + 2] != 'S') return false;
    std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    syscall >> number;
    // read, poll, select, pselect6, ppoll on x86-64.
    return number == 0 || number == 7 || number == 23 || number == 270 || number == 271;
  }

  // The program itself: the started process, or under a wrapper that runs
  // it as a child (strace), that child's innermost descendant.
  pid_t InnermostPid() const {
    pid_t pid = pid_;
    for (int depth = 0; depth < 4; ++depth) {
      std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
      pid_t child = 0;
      if (!(children >> child) || child <= 0) break;
      pid = child;
    }
    return pid;
  }
  pid_t pid() const { return pid_; }

  // Waits until the condition holds on a drained, idle program; false
  // after the deadline.
  bool WaitSettled(const std::function<bool()>& condition, int timeoutMs, Clock::time_point notBefore) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < deadline) {
      Pump(2);
      if (Clock::now() < notBefore || !Idle()) continue;
      if (Pump(0)) continue;  // it wrote more while we looked
      if (condition()) return true;
    }
    return false;
  }

  // Lets a traced stop go on; at the exit stop keeps the figures that
  // go with the process image. Reaps the program once it has ended.
  void ServiceChild() {
    while (!reaped_) {
      int status = 0;
      const pid_t r = wait4(pid_, &status, WNOHANG | __WALL, nullptr);
      if (r != pid_) return;
      if (!WIFSTOPPED(status)) {
        reaped_ = true;
        exitStatus_ = status;
        if (end_ == Clock::time_point{}) end_ = Clock::now();
        return;
      }
      long signal = 0;
      if ((status >> 8) == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
        end_ = Clock::now();
        peakRssKb_ = PeakRssKb();
      } else if ((status >> 16) == 0) {
        signal = WSTOPSIG(status);  // a signal on its way: deliver it
      }
      ptrace(PTRACE_CONT, pid_, nullptr, reinterpret_cast<void*>(signal));
    }
  }

  // Waits for the program to end.
  bool WaitExit(int timeoutMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!reaped_ && Clock::now() < deadline) Pump(2);
    while (Pump(0)) {
    }
    return reaped_;
  }

  // The peak resident set so far, in KB.
  long PeakRssKb() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line))
      if (line.starts_with("VmHWM:")) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
  }

  void Resize(int rows, int cols) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    if (ioctl(master_, TIOCSWINSZ, &size) != 0) Die(Errno("TIOCSWINSZ"));
    vterm_set_size(vt_, rows, cols);
  }

  // How the emulator shows a cell: its colours as RGB after reverse video,
  // bold and blink. Blank cells show only their background.
  struct Look {
    std::uint32_t fg = 0, bg = 0;
    bool bold = false, blink = false;
    bool operator==(const Look&) const = default;
    auto operator<=>(const Look&) const = default;
  };
  Look CellLook(int row, int col, bool blank) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
    VTermColor fg = cell.fg, bg = cell.bg;
    vterm_screen_convert_color_to_rgb(screen_, &fg);
    vterm_screen_convert_color_to_rgb(screen_, &bg);
    auto rgb = [](const VTermColor& c) {
      return (std::uint32_t{c.rgb.red} << 16) | (std::uint32_t{c.rgb.green} << 8) | c.rgb.blue;
    };
    Look look;
    look.fg = rgb(fg);
    look.bg = rgb(bg);
    if (cell.attrs.reverse) std::swap(look.fg, look.bg);
    if (blank) return {0, look.bg, false, false};
    look.bold = cell.attrs.bold != 0;
    look.blink = cell.attrs.blink != 0;
    return look;
  }

  // The screen's characters in a row, as UTF-8 code points (blank for
  // an empty cell).
  std::u32string Row(int row) const {
    std::u32string text;
    for (int col = 0; col < kScreenCols; ++col) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
      text += cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
    }
    return text;
  }

  std::string Dump() const {
    std::string out;
    for (int row = 0; row < kScreenRows; ++row) {
      for (char32_t c : Row(row)) AppendUtf8(out, c);
      out += '\n';
    }
    return out;
  }

  bool Shows(std::string_view utf8) const {
    std::string all = Dump();
    return all.find(utf8) != std::string::npos;
  }

  const std::string& output() const { return output_; }
  Clock::time_point start() const { return start_; }
  Clock::time_point lastByte() const { return lastByte_; }
  Clock::time_point end() const { return end_; }
  long peakRssKb() const { return peakRssKb_; }
  int exitStatus() const { return exitStatus_; }

 private:
  int master_ = -1, slave_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  VTerm* vt_ = nullptr;
  RepeatExpander repeats_;
  bool versionAnswered_ = false;
  VTermScreen* screen_ = nullptr;
  std::string output_;
  Clock::time_point start_{}, lastByte_{}, end_{};
  long peakRssKb_ = -1;
  int exitStatus_ = -1;
  bool traced_ = true;
};

// Whether the emulated screen shows a frame, characters and attributes.
// The harness does not model how the program turns an attribute into
// colours; it learns it: within a frame each attribute must show one way and
// different attributes differently, and an attribute must show as it did in
// every frame accepted before. So a key that only moves a highlight counts
// as arrived only once the highlight has moved. For blank cells only the
// background counts: a writer may erase them with any foreground.
class FrameMatcher {
 public:
  bool Shows(const PtyRun& pty, const TextScreen& frame) {
    for (int row = 0; row < kScreenRows; ++row) {
      const std::u32string shown = pty.Row(row);
      for (int col = 0; col < kScreenCols; ++col)
        if (shown[static_cast<std::size_t>(col)] != Cp437ToUnicode(frame.cells[row][col].ch)) return false;
    }
    std::map<int, PtyRun::Look> full = full_, back = back_;
    std::map<PtyRun::Look, int> fullOwner, backOwner;
    for (const auto& [attr, look] : full) fullOwner.emplace(look, attr);
    for (const auto& [attr, look] : back) backOwner.emplace(look, attr);
    auto agree = [](std::map<int, PtyRun::Look>& byAttr, std::map<PtyRun::Look, int>& owner, int attr,
                    const PtyRun::Look& look) {
      const auto it = byAttr.find(attr);
      if (it != byAttr.end()) return it->second == look;
      const auto o = owner.find(look);
      if (o != owner.end() && o->second != attr) return false;
      byAttr.emplace(attr, look);
      owner.emplace(look, attr);
      return true;
    };
    for (int row = 0; row < kScreenRows; ++row)
      for (int col = 0; col < kScreenCols; ++col) {
        const Cell c = frame.cells[row][col];
        const bool blank = c.ch == ' ' || c.ch == 0 || c.ch == 255;
        if (!agree(back, backOwner, (c.attr >> 4) & 7, pty.CellLook(row, col, true))) return false;
        if (!blank && !agree(full, fullOwner, c.attr, pty.CellLook(row, col, false))) return false;
      }
    full_ = std::move(full);
    back_ = std::move(back);
    return true;
  }

 private:
  std::map<int, PtyRun::Look> full_;  // attribute -> look of its non-blank cells
  std::map<int, PtyRun::Look> back_;  // background -> look of a blank cell
};

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  std::size_t rank = static_cast<std::size_t>(p * static_cast<double>(values.size()) + 0.999999);
  rank = std::clamp<std::size_t>(rank, 1, values.size());
  return values[rank - 1];
}

double Median(std::vector<double> values) { return Percentile(std::move(values), 0.5); }

// The frames of the headless run: frames[i] stood when key i was read.
std::vector<TextScreen> HeadlessFrames(const std::string& script, std::vector<int>* presentsAtKey = nullptr) {
  BenchScratchDir dir;
  if (std::string e = WriteValidConfig(dir.path()); !e.empty()) Die(e);
  std::vector<TextScreen> frames;
  std::string why;
  if (!RunKeysHeadless(
          script, [&](const TextScreen& s) { frames.push_back(s); }, why, nullptr, presentsAtKey))
    Die(why);
  return frames;
}

// Generous: only a hung program should reach it, also under callgrind.
constexpr int kFrameTimeoutMs = 60000;

// Waits for the title frame; a program that never draws it ends the bench.
void AwaitTitle(PtyRun& pty, FrameMatcher& matcher, const TextScreen& title) {
  if (!pty.WaitSettled([&] { return matcher.Shows(pty, title); }, kFrameTimeoutMs, Clock::now()))
    Die("the title screen did not come; the terminal shows:\n" + pty.Dump());
}

// The title frame, a key, then the main menu (frames 0 and 1 of the key
// script).
void ReachMainMenu(PtyRun& pty, FrameMatcher& matcher, const std::vector<TextScreen>& frames) {
  AwaitTitle(pty, matcher, frames[0]);
  pty.WriteMaster(" ");
  if (!pty.WaitSettled([&] { return matcher.Shows(pty, frames[1]); }, kFrameTimeoutMs, Clock::now()))
    Die("the main menu did not come; the terminal shows:\n" + pty.Dump());
}
// How long the program waits after a lone Esc before taking it as the Esc
// key (the backend's default), with a margin.
constexpr int kLoneEscWaitMs = 25 + 25;

struct Options {
  std::string term = "xterm-256color";
  std::vector<std::string> program;
  // Run the program under strace and count its write calls to the
  // terminal (file descriptors 0 to 2). The kernel's own count of write
  // calls would also take in the byte a signal handler writes to its
  // self-pipe, which is no output.
  bool countWrites = false;
  // --answer-version: the terminal's answer to the version query.
  std::string versionAnswer;
};

// Seconds since the epoch, as strace -ttt prints them.
double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The program's command line, under strace when its writes are counted.
std::vector<std::string> CommandLine(const Options& o, const std::filesystem::path& log) {
  if (!o.countWrites) return o.program;
  std::vector<std::string> argv = {
      "strace", "-ttt", "-qq", "-o", log.string(), "-e", "trace=write,writev,pwrite64,pwritev,pwritev2"};
  argv.insert(argv.end(), o.program.begin(), o.program.end());
  return argv;
}

// Each call of an strace -ttt log: its time stamp and the rest of its line
// ("write(1, ...) = 5"), in the order of the log.
struct TracedCall {
  double time;
  std::string call;
};
std::vector<TracedCall> ReadStraceLog(const std::filesystem::path& log) {
  std::ifstream in(log);
  if (!in) Die("strace wrote no log (is strace installed?)");
  std::vector<TracedCall> calls;
  std::string line;
  while (std::getline(in, line)) {
    char* end = nullptr;
    const double t = std::strtod(line.c_str(), &end);
    if (end == line.c_str()) continue;
    std::string rest(end);
    rest.erase(0, rest.find_first_not_of(' '));
    calls.push_back({t, std::move(rest)});
  }
  return calls;
}

// When each write call to the terminal was made, from the strace log.
std::vector<double> TerminalWriteTimes(const std::filesystem::path& log) {
  std::vector<double> times;
  for (const auto& [t, rest] : ReadStraceLog(log)) {
    const std::size_t paren = rest.find('(');
    if (paren == std::string::npos) continue;
    const std::string name = rest.substr(0, paren);
    if (name != "write" && name != "writev" && name != "pwrite64" && name != "pwritev" && name != "pwritev2") continue;
    const int fd = std::atoi(rest.c_str() + paren + 1);
    if (fd >= 0 && fd <= 2) times.push_back(t);
  }
  return times;
}

// How many of the times fall in [from, to).
long CountIn(const std::vector<double>& times, double from, double to) {
  return std::count_if(times.begin(), times.end(), [&](double t) { return t >= from && t < to; });
}

bool CursorShown(const TextScreen& frame) { return (frame.cursorShape.start & 0x20) == 0; }

// Plays a key script on the program and waits for each key's frame. Returns
// each key's bytes and write calls (the last key's up to the program's end).
struct KeyFigures {
  std::vector<double> bytes;
  std::vector<double> sentAt;       // wall time each key was sent
  std::vector<std::string> output;  // what each key brought
  double startupMs = 0;
  std::size_t firstFrameBytes = 0;
};
KeyFigures PlayScript(PtyRun& pty, const std::vector<TextScreen>& frames, const std::vector<KeyPress>& keys) {
  if (frames.size() != keys.size() + 1) Die("the headless run read a different number of keys");
  FrameMatcher matcher;
  AwaitTitle(pty, matcher, frames[0]);
  KeyFigures f;
  f.startupMs = Ms(pty.start(), pty.lastByte());
  f.firstFrameBytes = pty.output().size();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const bool last = i + 1 == keys.size();
    const std::size_t from = pty.output().size();
    const std::string sequence = XtermKeyBytes(keys[i]);
    if (sequence.empty()) Die("the key script holds a key that an xterm cannot send");
    f.sentAt.push_back(WallSeconds());
    pty.WriteMaster(sequence);
    if (last) {
      if (!pty.WaitExit(kFrameTimeoutMs)) Die("the program did not end after Quit");
      f.bytes.push_back(static_cast<double>(pty.output().size() - from));
      f.output.push_back(pty.output().substr(from));
      break;
    }
    const Clock::time_point notBefore =
        Clock::now() + std::chrono::milliseconds(sequence == "\x1b" ? kLoneEscWaitMs : 0);
    if (!pty.WaitSettled([&] { return matcher.Shows(pty, frames[i + 1]); }, kFrameTimeoutMs, notBefore)) {
      std::string expected;
      for (int row = 1; row <= kScreenRows; ++row) expected += Cp437ToUtf8(RowText(frames[i + 1], row)) + "\n";
      Die("after key " + std::to_string(i) + " the terminal shows:\n" + pty.Dump() +
          "but the frame is (characters; attributes must match too):\n" + expected);
    }
    f.bytes.push_back(static_cast<double>(pty.output().size() - from));
    f.output.push_back(pty.output().substr(from));
  }
  return f;
}

int RunScript(const Options& o) {
  std::vector<int> presentsAtKey;
  const std::vector<TextScreen> frames = HeadlessFrames(BenchKeyScript(), &presentsAtKey);
  const std::vector<KeyPress> keys = ParseKeys(BenchKeyScript());
  BenchScratchDir dir;
  if (std::string e = WriteValidConfig(dir.path()); !e.empty()) Die(e);
  const std::filesystem::path log = dir.path() / "writes.strace";
  PtyRun pty(CommandLine(o, log), dir.path(), o.term);
  const KeyFigures f = PlayScript(pty, frames, keys);

  // Each key against its own lower bound. A key whose frame changes no
  // cell has a bound of 0 bytes; it is judged against 1 byte, so what it
  // sends still counts.
  TerminalPen pen;
  TextScreen blank{};
  const std::size_t firstBound = ChangedCellBytes(blank, frames[0], pen);
  std::vector<double> ratios, typedBytes, typedRatios, bounds;
  int zeroBound = 0;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::size_t bound = ChangedCellBytes(frames[i], frames[i + 1], pen);
    bounds.push_back(static_cast<double>(bound));
    if (bound == 0) ++zeroBound;
    const double ratio = f.bytes[i] == 0 && bound == 0 ? 1.0 : f.bytes[i] / std::max<double>(1, bound);
    ratios.push_back(ratio);
    // A character typed into a field: printable, and the cursor was shown.
    const KeyPress k = keys[i];
    if (k.ch >= 32 && k.ch <= 126 && CursorShown(frames[i])) {
      typedBytes.push_back(f.bytes[i]);
      typedRatios.push_back(ratio);
    }
  }
  if (typedBytes.empty()) Die("the key script types no character into a field");
  // BENCH_PER_KEY=FILE: each key's bytes, bound and ratio, for finding the
  // keys that cost most.
  if (const char* perKey = std::getenv("BENCH_PER_KEY")) {
    std::ofstream outFile(perKey);
    outFile << "key ch scan bytes bound ratio output\n";
    for (std::size_t i = 0; i < keys.size(); ++i) {
      std::string shown;
      for (unsigned char c : f.output[i]) {
        if (c == 0x1b) {
          shown += "\\E";
        } else if (c < 0x20 || c == 0x7f) {
          shown += "^" + std::string(1, static_cast<char>(c ^ 0x40));
        } else {
          shown += static_cast<char>(c);
        }
      }
      outFile << i << ' ' << int{keys[i].ch} << ' ' << int{keys[i].scan} << ' ' << f.bytes[i] << ' ' << bounds[i] << ' '
              << ratios[i] << ' ' << shown << '\n';
    }
  }
  if (o.countWrites) {
    // Write calls per frame that each key presented. The last key's run on
    // to the program's end, its exit included, so it is left out.
    const std::vector<double> writes = TerminalWriteTimes(log);
    double most = 0;
    std::size_t mostAt = 0;
    long total = 0;
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
      const long n = CountIn(writes, f.sentAt[i], f.sentAt[i + 1]);
      total += n;
      const int presented = presentsAtKey[i + 1] - presentsAtKey[i];
      const double perFrame = static_cast<double>(n) / std::max(1, presented);
      if (perFrame > most) {
        most = perFrame;
        mostAt = i;
      }
    }
    const int frameCount = presentsAtKey[keys.size() - 1] - presentsAtKey[0];
    std::printf("writes_title %ld\n", CountIn(writes, 0, f.sentAt[0]));
    std::printf("writes_keys %ld\n", total);
    std::printf("frames_keys %d\n", frameCount);
    std::printf("writes_per_frame %.3f\n", static_cast<double>(total) / std::max(1, frameCount));
    std::printf("writes_per_frame_max %.2f\n", most);
    std::printf("writes_per_frame_max_key %zu\n", mostAt);
    return 0;
  }

  std::printf("keys %zu\n", keys.size());
  std::printf("startup_ms %.2f\n", f.startupMs);
  std::printf("first_frame_bytes %zu\n", f.firstFrameBytes);
  std::printf("first_frame_bound %zu\n", firstBound);
  std::printf("bytes_median %.0f\n", Median(f.bytes));
  std::printf("bytes_p95 %.0f\n", Percentile(f.bytes, 0.95));
  std::printf("bytes_total %.0f\n", std::accumulate(f.bytes.begin(), f.bytes.end(), 0.0));
  std::printf("bound_median %.0f\n", Median(bounds));
  std::printf("bound_total %.0f\n", std::accumulate(bounds.begin(), bounds.end(), 0.0));
  std::printf("zero_bound_keys %d\n", zeroBound);
  std::printf("ratio_median %.3f\n", Median(ratios));
  std::printf("ratio_p95 %.3f\n", Percentile(ratios, 0.95));
  std::printf("ratio_max %.3f\n", *std::max_element(ratios.begin(), ratios.end()));
  std::printf("typed_keys %zu\n", typedBytes.size());
  std::printf("typed_bytes_median %.1f\n", Median(typedBytes));
  std::printf("typed_bytes_p95 %.0f\n", Percentile(typedBytes, 0.95));
  std::printf("typed_ratio_median %.3f\n", Median(typedRatios));
  std::printf("run_ms %.1f\n", Ms(pty.start(), pty.end()));
  std::printf("peak_rss_kb %ld\n", pty.peakRssKb());
  std::printf("exit_status %d\n", WIFEXITED(pty.exitStatus()) ? WEXITSTATUS(pty.exitStatus()) : -1);
  return 0;
}

// Start-up, one change and Quit, for a run under callgrind whose figures
// are taken off the whole script's.
int Baseline(const Options& o) {
  const std::vector<TextScreen> frames = HeadlessFrames(KeptBaselineKeyScript());
  BenchScratchDir dir;
  if (std::string e = WriteValidConfig(dir.path()); !e.empty()) Die(e);
  PtyRun pty(o.program, dir.path(), o.term);
  PlayScript(pty, frames, ParseKeys(KeptBaselineKeyScript()));
  std::printf("baseline_keys %zu\n", ParseKeys(KeptBaselineKeyScript()).size());
  return 0;
}

// A full repaint, on the main menu: the terminal is made larger and then
// 80 x 25 again, and the second redraw is counted. A run of its own, since
// the library's buffers for the larger size would count as the key
// script's memory.
int Repaint(const Options& o) {
  const std::vector<TextScreen> frames = HeadlessFrames(BaselineKeyScript());
  BenchScratchDir dir;
  if (std::string e = WriteValidConfig(dir.path()); !e.empty()) Die(e);
  const std::filesystem::path log = dir.path() / "writes.strace";
  PtyRun pty(CommandLine(o, log), dir.path(), o.term);
  pty.versionAnswer = o.versionAnswer;
  FrameMatcher matcher;
  ReachMainMenu(pty, matcher, frames);
  pty.Resize(kScreenRows + 5, kScreenCols + 20);
  pty.WaitSettled([] { return true; }, kFrameTimeoutMs, Clock::now() + std::chrono::milliseconds(50));
  const std::size_t from = pty.output().size();
  const double resizedAt = WallSeconds();
  pty.Resize(kScreenRows, kScreenCols);
  if (!pty.WaitSettled([&] { return pty.output().size() > from && matcher.Shows(pty, frames[1]); }, kFrameTimeoutMs,
                       Clock::now() + std::chrono::milliseconds(50)))
    Die("no redraw after the resize; the terminal shows:\n" + pty.Dump());
  const double repaintedAt = WallSeconds();
  const std::size_t bytes = pty.output().size() - from;
  pty.WriteMaster("Q\r");
  if (!pty.WaitExit(kFrameTimeoutMs)) Die("the program did not end after Quit");
  if (o.countWrites) {
    std::printf("repaint_writes %ld\n", CountIn(TerminalWriteTimes(log), resizedAt, repaintedAt));
    return 0;
  }
  std::printf("repaint_bytes %zu\n", bytes);
  std::printf("repaint_bound %zu\n", FullRepaintBytes(frames[1]));
  std::printf("repaint_rep %d\n", RepeatsIn(pty.output().substr(from)) ? 1 : 0);
  return 0;
}

// Save on the pty: from the Enter on Save to the end of the program, with
// drive C: in a scratch directory of its own.
int SaveRun(const Options& o) {
  BenchScratchDir drive;
  std::filesystem::create_directories(drive.path() / "RA" / "ASKWRITE");
  setenv("ASKWRITE_DRIVE_C", drive.path().c_str(), 1);
  const std::vector<TextScreen> frames = HeadlessFrames(SaveKeyScript());
  // The headless run saved too; the terminal's run starts from no files.
  std::filesystem::remove_all(drive.path() / "RA");
  std::filesystem::create_directories(drive.path() / "RA" / "ASKWRITE");
  BenchScratchDir dir;
  if (std::string e = WriteValidConfig(dir.path()); !e.empty()) Die(e);
  PtyRun pty(o.program, dir.path(), o.term, false);
  const KeyFigures f = PlayScript(pty, frames, ParseKeys(SaveKeyScript()));
  const double saveMs = (WallSeconds() - f.sentAt.back()) * 1000;
  if (!std::filesystem::exists(drive.path() / "RA" / "FILENAME.Q-A")) Die("Save wrote no FILENAME.Q-A");
  if (f.output.back().find("Saving questionnaire") == std::string::npos)
    Die("the saving window never reached the terminal");
  std::printf("save_pty_ms %.2f\n", saveMs);
  std::printf("save_pty_bytes %zu\n", f.output.back().size());
  return 0;
}

struct StartupFigures {
  double startupMs = 0, wholeMs = 0, peakRssKb = 0;
};

// The program to its title frame, then Quit at once (a key for the title,
// Q and Enter).
StartupFigures AskwriteStartup(const Options& o, const std::vector<TextScreen>& frames) {
  BenchScratchDir dir;
  if (std::string e = WriteValidConfig(dir.path()); !e.empty()) Die(e);
  PtyRun pty(o.program, dir.path(), o.term);
  FrameMatcher matcher;
  AwaitTitle(pty, matcher, frames[0]);
  StartupFigures f;
  f.startupMs = Ms(pty.start(), pty.lastByte());
  pty.WriteMaster(" ");
  pty.WaitSettled([&] { return matcher.Shows(pty, frames[1]); }, kFrameTimeoutMs, Clock::now());
  pty.WriteMaster("Q");
  pty.WaitSettled([&] { return matcher.Shows(pty, frames[2]); }, kFrameTimeoutMs, Clock::now());
  pty.WriteMaster("\r");
  if (!pty.WaitExit(kFrameTimeoutMs)) Die("the program did not end after Quit");
  f.wholeMs = Ms(pty.start(), pty.end());
  f.peakRssKb = static_cast<double>(pty.peakRssKb());
  return f;
}

// dialog --msgbox to its first frame, then Enter.
StartupFigures DialogStartup(const Options& o) {
  const std::string text = "The benchmark compares start-up with this box";
  BenchScratchDir dir;
  PtyRun pty({"dialog", "--msgbox", text, "7", "60"}, dir.path(), o.term);
  if (!pty.WaitSettled([&] { return pty.Shows(text) && pty.Shows("OK"); }, kFrameTimeoutMs, Clock::now()))
    Die("dialog's box did not come; the terminal shows:\n" + pty.Dump());
  StartupFigures f;
  f.startupMs = Ms(pty.start(), pty.lastByte());
  pty.WriteMaster("\r");
  if (!pty.WaitExit(kFrameTimeoutMs)) Die("dialog did not end after Enter");
  f.wholeMs = Ms(pty.start(), pty.end());
  f.peakRssKb = static_cast<double>(pty.peakRssKb());
  return f;
}

// Paired rounds: each round starts both programs, one after the other,
// the order alternating from round to round, so that a change in the
// machine's load falls on both alike. The figure is the median of the
// rounds' ratios, with its spread (quartiles, least and most).
int Startup(const Options& o, int rounds) {
  const std::vector<TextScreen> frames = HeadlessFrames(BaselineKeyScript());
  std::vector<double> ours, theirs, ratios, ourWhole, theirWhole, ratiosWhole, ourRss, theirRss;
  for (int n = 0; n < rounds; ++n) {
    StartupFigures a, d;
    if (n % 2 == 0) {
      a = AskwriteStartup(o, frames);
      d = DialogStartup(o);
    } else {
      d = DialogStartup(o);
      a = AskwriteStartup(o, frames);
    }
    ours.push_back(a.startupMs);
    theirs.push_back(d.startupMs);
    ratios.push_back(a.startupMs / d.startupMs);
    ourWhole.push_back(a.wholeMs);
    theirWhole.push_back(d.wholeMs);
    ratiosWhole.push_back(a.wholeMs / d.wholeMs);
    ourRss.push_back(a.peakRssKb);
    theirRss.push_back(d.peakRssKb);
  }
  std::printf("startup_rounds %d\n", rounds);
  std::printf("askwrite_startup_ms %.2f\n", Median(ours));
  std::printf("dialog_startup_ms %.2f\n", Median(theirs));
  std::printf("startup_ratio_median %.3f\n", Median(ratios));
  std::printf("startup_ratio_q1 %.3f\n", Percentile(ratios, 0.25));
  std::printf("startup_ratio_q3 %.3f\n", Percentile(ratios, 0.75));
  std::printf("startup_ratio_min %.3f\n", *std::min_element(ratios.begin(), ratios.end()));
  std::printf("startup_ratio_max %.3f\n", *std::max_element(ratios.begin(), ratios.end()));
  std::printf("askwrite_quit_run_ms %.2f\n", Median(ourWhole));
  std::printf("dialog_quit_run_ms %.2f\n", Median(theirWhole));
  std::printf("quit_run_ratio_median %.3f\n", Median(ratiosWhole));
  std::printf("askwrite_peak_rss_kb %.0f\n", *std::max_element(ourRss.begin(), ourRss.end()));
  std::printf("dialog_peak_rss_kb %.0f\n", *std::max_element(theirRss.begin(), theirRss.end()));
  return 0;
}

// The program waits on the main menu while strace watches it; the window
// opens well after strace has attached. BENCH_KEEP_STRACE=FILE keeps the log.
int IdleRun(const Options& o, double seconds) {
  const std::vector<TextScreen> frames = HeadlessFrames(BaselineKeyScript());
  BenchScratchDir dir;
  if (std::string e = WriteValidConfig(dir.path()); !e.empty()) Die(e);
  PtyRun pty(o.program, dir.path(), o.term, /*traced=*/false);
  FrameMatcher matcher;
  ReachMainMenu(pty, matcher, frames);

  const std::filesystem::path log = dir.path() / "idle.strace";
  const pid_t tracer = fork();
  if (tracer < 0) Die(Errno("fork"));
  if (tracer == 0) {
    const std::string target = std::to_string(pty.InnermostPid());
    execlp("strace", "strace", "-ttt", "-qq", "-o", log.c_str(), "-p", target.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  auto pumpFor = [&](double s) {
    const Clock::time_point until =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
    while (Clock::now() < until) pty.Pump(20);
  };
  pumpFor(0.5);  // strace attaches
  const double from = WallSeconds();
  pumpFor(seconds);
  const double to = WallSeconds();
  kill(tracer, SIGINT);
  int status = 0;
  waitpid(tracer, &status, 0);

  if (const char* keep = std::getenv("BENCH_KEEP_STRACE"))
    std::filesystem::copy_file(log, keep, std::filesystem::copy_options::overwrite_existing);
  // A wake-up is the first call after a wait that blocked: a wait with a
  // zero timeout, or a read that found nothing on a non-blocking input,
  // did not sleep.
  auto blockingWait = [](const std::string& call) {
    const std::string name = call.substr(0, call.find('('));
    const bool wait = name == "poll" || name == "ppoll" || name == "select" || name == "pselect6" || name == "read" ||
                      name == "epoll_wait" || name == "epoll_pwait" || name == "epoll_pwait2" || name == "nanosleep" ||
                      name == "clock_nanosleep" || name == "pause" || name == "rt_sigsuspend" ||
                      name == "restart_syscall";
    if (!wait) return false;
    if (call.find("EAGAIN") != std::string::npos) return false;
    if (call.find("tv_sec=0, tv_nsec=0}") != std::string::npos) return false;
    if (call.find("tv_sec=0, tv_usec=0}") != std::string::npos) return false;
    if (name == "poll" && call.find(", 0) ") != std::string::npos) return false;
    return true;
  };
  long calls = 0, waits = 0;
  bool slept = false;
  for (const auto& [t, rest] : ReadStraceLog(log)) {
    if (rest.starts_with("---") || rest.starts_with("+++") || rest.starts_with("<...")) continue;
    const bool inWindow = t >= from && t <= to;
    if (inWindow) {
      ++calls;
      if (slept) ++waits;
    }
    slept = blockingWait(rest);
  }
  const double window = to - from;
  std::printf("idle_seconds %.2f\n", window);
  std::printf("idle_wakeups_per_s %.2f\n", static_cast<double>(waits) / window);
  std::printf("idle_syscalls_per_s %.2f\n", static_cast<double>(calls) / window);
  pty.WriteMaster("Q\r");
  if (!pty.WaitExit(kFrameTimeoutMs)) Die("the program did not end after Quit");
  return 0;
}

[[noreturn]] void Usage() {
  std::fprintf(
      stderr,
      "usage: askwrite_bench_pty run|repaint [--term T] [--count-writes] [--answer-version TEXT] -- PROGRAM [ARGS]\n"
      "       askwrite_bench_pty baseline [--term T] -- PROGRAM [ARGS]\n"
      "       askwrite_bench_pty startup ROUNDS [--term T] -- PROGRAM [ARGS]\n"
      "       askwrite_bench_pty idle SECONDS [--term T] -- PROGRAM [ARGS]\n"
      "       askwrite_bench_pty save [--term T] -- PROGRAM [ARGS]\n");
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  if (argc < 2) Usage();
  const std::string mode = argv[1];
  int i = 2;
  double number = 0;
  if (mode == "startup" || mode == "idle") {
    if (argc < 3) Usage();
    number = std::atof(argv[2]);
    if (number <= 0) Usage();
    i = 3;
  }
  Options o;
  for (; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--term" && i + 1 < argc) {
      o.term = argv[++i];
    } else if (a == "--count-writes") {
      o.countWrites = true;
    } else if (a == "--answer-version" && i + 1 < argc) {
      o.versionAnswer = argv[++i];
    } else if (a == "--") {
      for (++i; i < argc; ++i) o.program.push_back(argv[i]);
    } else {
      Usage();
    }
  }
  if (o.program.empty()) Usage();
  // A program named by a path is found from any directory the run changes to.
  if (o.program[0].find('/') != std::string::npos) o.program[0] = std::filesystem::absolute(o.program[0]).string();
  if (mode == "run") return RunScript(o);
  if (mode == "baseline") return Baseline(o);
  if (mode == "repaint") return Repaint(o);
  if (mode == "startup") return Startup(o, static_cast<int>(number));
  if (mode == "idle") return IdleRun(o, number);
  if (mode == "save") return SaveRun(o);
  Usage();
}
