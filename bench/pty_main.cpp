// askwrite_bench_pty: the real program on a pseudo-terminal (80 x 25,
// TERM=xterm-256color, LANG=C.UTF-8, a scratch directory with a valid
// ASKWRITE.CFG), played the benchmark's key script; and dialog --msgbox
// started the same way, for comparison. Prints "name value" lines for
// scripts/bench.sh.
//
//   askwrite_bench_pty run PROGRAM       the whole key script, once
//   askwrite_bench_pty repaint PROGRAM   a full repaint of the main menu
//   askwrite_bench_pty startup PROGRAM N start-up to the title frame and
//                                        Quit, and dialog --msgbox started
//                                        the same way, in turn, N times each
//
// A frame counts as complete when the emulated screen shows the characters
// of the headless run's frame for that key and the program sleeps in a wait
// with nothing left to read. Every byte the program writes is kept; write
// calls are counted from the kernel's per-process count (/proc/PID/io), so
// the program runs untraced.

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
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "bench_keys.h"
#include "bench_state.h"
#include "frame_cost.h"
#include "screen/cp437.h"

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

// A program on a pty of its own, seen through libvterm.
class PtyRun {
 public:
  PtyRun(const std::vector<std::string>& argv, const std::filesystem::path& dir) {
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
        vt_, [](const char* s, std::size_t len, void* user) {
          static_cast<PtyRun*>(user)->WriteMaster(std::string_view(s, len));
        }, this);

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
      setenv("TERM", "xterm-256color", 1);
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
    if (ptrace(PTRACE_SEIZE, pid_, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT)) != 0)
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
      vterm_input_write(vt_, buffer, static_cast<std::size_t>(n));
      any = true;
    }
    return any;
  }

  // The program sleeps in a wait (read, poll or select) with its input
  // read, so it has finished with every key sent so far.
  bool Idle() {
    int queued = 0;
    if (ioctl(slave_, FIONREAD, &queued) != 0 || queued != 0) return false;
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t paren = line.rfind(')');
    if (paren == std::string::npos || paren + 2 >= line.size() || line[paren + 2] != 'S') return false;
    std::ifstream syscall("/proc/" + std::to_string(pid_) + "/syscall");
    long number = -1;
    syscall >> number;
    // read, poll, select, pselect6, ppoll on x86-64.
    return number == 0 || number == 7 || number == 23 || number == 270 || number == 271;
  }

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
        exitWrites_ = WriteCalls();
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

  // The write calls the program has made (write, writev and the like).
  long WriteCalls() const {
    std::ifstream io("/proc/" + std::to_string(pid_) + "/io");
    std::string name;
    long value = 0;
    while (io >> name >> value)
      if (name == "syscw:") return value;
    return -1;
  }

  void Resize(int rows, int cols) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    if (ioctl(master_, TIOCSWINSZ, &size) != 0) Die(Errno("TIOCSWINSZ"));
    vterm_set_size(vt_, rows, cols);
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
  long exitWrites() const { return exitWrites_; }
  int exitStatus() const { return exitStatus_; }

 private:
  int master_ = -1, slave_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::string output_;
  Clock::time_point start_{}, lastByte_{}, end_{};
  long peakRssKb_ = -1;
  long exitWrites_ = -1;
  int exitStatus_ = -1;
};

// True when the emulated screen shows the frame's characters.
bool ShowsFrame(const PtyRun& pty, const TextScreen& frame) {
  for (int row = 0; row < kScreenRows; ++row) {
    const std::u32string shown = pty.Row(row);
    for (int col = 0; col < kScreenCols; ++col)
      if (shown[static_cast<std::size_t>(col)] != Cp437ToUnicode(frame.cells[row][col].ch)) return false;
  }
  return true;
}

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  std::size_t rank = static_cast<std::size_t>(p * static_cast<double>(values.size()) + 0.999999);
  rank = std::clamp<std::size_t>(rank, 1, values.size());
  return values[rank - 1];
}

double Mean(const std::vector<double>& values) {
  return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

double Median(std::vector<double> values) { return Percentile(std::move(values), 0.5); }

// The frames of the headless run: frames[i] stood when key i was read.
std::vector<TextScreen> HeadlessFrames() {
  BenchScratchDir dir;
  if (std::string e = WriteValidConfig(dir.path()); !e.empty()) Die(e);
  std::vector<TextScreen> frames;
  std::string why;
  if (!RunKeysHeadless(BenchKeyScript(), [&](const TextScreen& s) { frames.push_back(s); }, why)) Die(why);
  return frames;
}

constexpr int kFrameTimeoutMs = 5000;
// How long the program waits after a lone Esc before taking it as the Esc
// key (the backend's default), with a margin.
constexpr int kLoneEscWaitMs = 25 + 25;

int RunScript(const std::string& program) {
  const std::vector<TextScreen> frames = HeadlessFrames();
  const std::vector<KeyPress> keys = ParseKeys(BenchKeyScript());
  if (frames.size() != keys.size() + 1) Die("the headless run read a different number of keys");

  BenchScratchDir dir;
  if (std::string e = WriteValidConfig(dir.path()); !e.empty()) Die(e);
  PtyRun pty({program}, dir.path());
  if (!pty.WaitSettled([&] { return ShowsFrame(pty, frames[0]); }, kFrameTimeoutMs, Clock::now()))
    Die("the title screen did not come; the terminal shows:\n" + pty.Dump());
  const double startupMs = Ms(pty.start(), pty.lastByte());
  const std::size_t firstFrameBytes = pty.output().size();

  std::vector<double> bytes, writes;
  long writesBefore = pty.WriteCalls();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const bool last = i + 1 == keys.size();
    const std::size_t from = pty.output().size();
    const std::string sequence = XtermKeyBytes(keys[i]);
    if (sequence.empty()) Die("the key script holds a key that an xterm cannot send");
    pty.WriteMaster(sequence);
    if (last) {
      if (!pty.WaitExit(kFrameTimeoutMs)) Die("the program did not end after Quit");
      bytes.push_back(static_cast<double>(pty.output().size() - from));
      writes.push_back(static_cast<double>(pty.exitWrites() - writesBefore));
      break;
    }
    const Clock::time_point notBefore =
        Clock::now() + std::chrono::milliseconds(sequence == "\x1b" ? kLoneEscWaitMs : 0);
    if (!pty.WaitSettled([&] { return ShowsFrame(pty, frames[i + 1]); }, kFrameTimeoutMs, notBefore)) {
      std::string expected;
      for (int row = 1; row <= kScreenRows; ++row) expected += Cp437ToUtf8(RowText(frames[i + 1], row)) + "\n";
      Die("after key " + std::to_string(i) + " the terminal shows:\n" + pty.Dump() + "but the frame is:\n" +
          expected);
    }
    bytes.push_back(static_cast<double>(pty.output().size() - from));
    const long w = pty.WriteCalls();
    writes.push_back(static_cast<double>(w - writesBefore));
    writesBefore = w;
  }

  std::printf("keys %zu\n", keys.size());
  std::printf("startup_ms %.2f\n", startupMs);
  std::printf("first_frame_bytes %zu\n", firstFrameBytes);
  std::printf("bytes_mean %.1f\n", Mean(bytes));
  std::printf("bytes_p95 %.0f\n", Percentile(bytes, 0.95));
  std::printf("bytes_total %.0f\n", std::accumulate(bytes.begin(), bytes.end(), 0.0));
  std::printf("writes_mean %.3f\n", Mean(writes));
  std::printf("writes_p95 %.0f\n", Percentile(writes, 0.95));
  std::printf("writes_max %.0f\n", *std::max_element(writes.begin(), writes.end()));
  std::printf("run_ms %.1f\n", Ms(pty.start(), pty.end()));
  std::printf("peak_rss_kb %ld\n", pty.peakRssKb());
  std::printf("exit_status %d\n", WIFEXITED(pty.exitStatus()) ? WEXITSTATUS(pty.exitStatus()) : -1);
  return 0;
}

// A full repaint, on the main menu: the terminal is made larger and then
// 80 x 25 again, and the second redraw is counted. A run of its own, since
// the library's buffers for the larger size would count as the key
// script's memory.
int Repaint(const std::string& program) {
  std::vector<TextScreen> frames;
  {
    BenchScratchDir dir;
    if (std::string e = WriteValidConfig(dir.path()); !e.empty()) Die(e);
    std::string why;
    if (!RunKeysHeadless(BaselineKeyScript(), [&](const TextScreen& s) { frames.push_back(s); }, why))
      Die(why);
  }
  BenchScratchDir dir;
  if (std::string e = WriteValidConfig(dir.path()); !e.empty()) Die(e);
  PtyRun pty({program}, dir.path());
  if (!pty.WaitSettled([&] { return ShowsFrame(pty, frames[0]); }, kFrameTimeoutMs, Clock::now()))
    Die("the title screen did not come; the terminal shows:\n" + pty.Dump());
  pty.WriteMaster(" ");
  if (!pty.WaitSettled([&] { return ShowsFrame(pty, frames[1]); }, kFrameTimeoutMs, Clock::now()))
    Die("the main menu did not come; the terminal shows:\n" + pty.Dump());
  pty.Resize(kScreenRows + 5, kScreenCols + 20);
  pty.WaitSettled([] { return true; }, kFrameTimeoutMs, Clock::now() + std::chrono::milliseconds(50));
  const std::size_t from = pty.output().size();
  const long writes = pty.WriteCalls();
  pty.Resize(kScreenRows, kScreenCols);
  if (!pty.WaitSettled([&] { return pty.output().size() > from && ShowsFrame(pty, frames[1]); },
                       kFrameTimeoutMs, Clock::now() + std::chrono::milliseconds(50)))
    Die("no redraw after the resize; the terminal shows:\n" + pty.Dump());
  std::printf("repaint_bytes %zu\n", pty.output().size() - from);
  std::printf("repaint_writes %ld\n", pty.WriteCalls() - writes);
  std::printf("repaint_bound %zu\n", FullRepaintBytes(frames[1]));
  pty.WriteMaster("Q\r");
  if (!pty.WaitExit(kFrameTimeoutMs)) Die("the program did not end after Quit");
  return 0;
}

struct StartupFigures {
  double startupMs = 0, wholeMs = 0, peakRssKb = 0;
};

// The program to its title frame, then Quit at once (a key for the title,
// Q and Enter).
StartupFigures AskwriteStartup(const std::string& program, const std::vector<TextScreen>& frames) {
  BenchScratchDir dir;
  if (std::string e = WriteValidConfig(dir.path()); !e.empty()) Die(e);
  PtyRun pty({program}, dir.path());
  if (!pty.WaitSettled([&] { return ShowsFrame(pty, frames[0]); }, kFrameTimeoutMs, Clock::now()))
    Die("the title screen did not come; the terminal shows:\n" + pty.Dump());
  StartupFigures f;
  f.startupMs = Ms(pty.start(), pty.lastByte());
  pty.WriteMaster(" ");
  pty.WaitSettled([&] { return ShowsFrame(pty, frames[1]); }, kFrameTimeoutMs, Clock::now());
  pty.WriteMaster("Q");
  pty.WaitSettled([&] { return ShowsFrame(pty, frames[2]); }, kFrameTimeoutMs, Clock::now());
  pty.WriteMaster("\r");
  if (!pty.WaitExit(kFrameTimeoutMs)) Die("the program did not end after Quit");
  f.wholeMs = Ms(pty.start(), pty.end());
  f.peakRssKb = static_cast<double>(pty.peakRssKb());
  return f;
}

// dialog --msgbox to its first frame, then Enter.
StartupFigures DialogStartup() {
  const std::string text = "The benchmark compares start-up with this box";
  BenchScratchDir dir;
  PtyRun pty({"dialog", "--msgbox", text, "7", "60"}, dir.path());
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

// Both programs in turn, so that a change in the machine's load falls on
// both alike; medians of each.
int Startup(const std::string& program, int times) {
  std::vector<TextScreen> frames;
  {
    BenchScratchDir dir;
    if (std::string e = WriteValidConfig(dir.path()); !e.empty()) Die(e);
    std::string why;
    if (!RunKeysHeadless(BaselineKeyScript(), [&](const TextScreen& s) { frames.push_back(s); }, why))
      Die(why);
  }
  std::vector<StartupFigures> ours, theirs;
  for (int n = 0; n < times; ++n) {
    ours.push_back(AskwriteStartup(program, frames));
    theirs.push_back(DialogStartup());
  }
  auto print = [](const char* prefix, const std::vector<StartupFigures>& runs) {
    std::vector<double> startup, whole, rss;
    for (const StartupFigures& f : runs) {
      startup.push_back(f.startupMs);
      whole.push_back(f.wholeMs);
      rss.push_back(f.peakRssKb);
    }
    std::printf("%s_startup_ms %.2f\n", prefix, Median(startup));
    std::printf("%s_quit_run_ms %.2f\n", prefix, Median(whole));
    std::printf("%s_peak_rss_kb %.0f\n", prefix, *std::max_element(rss.begin(), rss.end()));
  };
  print("askwrite", ours);
  print("dialog", theirs);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "run" && argc == 3) return RunScript(std::filesystem::absolute(argv[2]).string());
  if (mode == "repaint" && argc == 3) return Repaint(std::filesystem::absolute(argv[2]).string());
  if (mode == "startup" && argc == 4)
    return Startup(std::filesystem::absolute(argv[2]).string(), std::max(1, std::atoi(argv[3])));
  std::fprintf(stderr, "usage: askwrite_bench_pty run PROGRAM | repaint PROGRAM | startup PROGRAM N\n");
  return 2;
}
